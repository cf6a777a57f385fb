// Replacing every occurrence of a text, left to right, without overlaps.
#pragma once

#include <QString>

// Exact, character-by-character comparison; after a match the scan goes on behind
// it, so inserted text is never searched again. An empty search text leaves the
// text unchanged; an empty replacement deletes every occurrence. Linear in the
// size of the text.
QString replaceEvery(const QString &text, const QString &search, const QString &replacement);
