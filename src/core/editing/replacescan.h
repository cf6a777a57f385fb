// Replacing every occurrence of a text, left to right, without overlaps.
#pragma once

#include <QByteArray>
#include <QString>

// Exact, character-by-character comparison; after a match the scan goes on behind
// it, so inserted text is never searched again. An empty search text leaves the
// text unchanged; an empty replacement deletes every occurrence. Linear in the
// size of the text.
//
// The scan runs over UTF-8 text, with the search and the replacement in UTF-8 (the
// editor's own storage, searched without a round trip through UTF-16). UTF-8 is
// self-synchronising: the bytes of a valid search match a valid text exactly where its
// characters match. Returns false, leaving result alone, when the text would stay as
// it is.
bool replaceEveryUtf8(QByteArrayView text, QByteArrayView search, QByteArrayView replacement,
                      QByteArray *result);
