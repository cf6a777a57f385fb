// The check of a page's declared encoding: each declaration the page makes (a
// byte order mark, <meta charset>, <meta http-equiv="Content-Type">, the XML
// declaration; for a style sheet @charset) compared with the encoding the
// editor reads and saves the document in, as a browser compares them. A
// mismatch garbles the page for every visitor; two declarations that disagree
// leave it to the browser which one wins.
#pragma once

#include "checks/finding.h"
#include "components/documentcodec.h"

#include <QByteArray>
#include <QList>

namespace checks {

// An edit of the text: the bytes from offset, length long, replaced by text.
struct Edit {
    qsizetype offset = 0;
    qsizetype length = 0;
    QByteArray text;

    friend bool operator==(const Edit &, const Edit &) = default;
};

struct EncodingCheck {
    QList<Finding> findings;
    // The edits, in the order of the text, that make every declaration name the
    // document's encoding: each wrong name rewritten in its own declaration (no
    // second declaration added), or, for a page that declares nothing, a <meta
    // charset> put at the start of its <head>. Empty when nothing can be mended.
    QList<Edit> mend;
    // One line for the status bar: a declaration that names another encoding than
    // the document's, or one no browser knows. Empty when there is none (a page
    // that declares nothing is a finding of the list alone).
    QString summary;
};

// utf8: the text as the editor holds it; format: the encoding it is read and
// saved in (with its byte order mark); styleSheet: the document is CSS.
EncodingCheck checkEncoding(QByteArrayView utf8, const DocumentFormat &format, bool styleSheet);

// Whether a document of that path is a style sheet (by its name).
bool isStyleSheet(const QString &path);

} // namespace checks
