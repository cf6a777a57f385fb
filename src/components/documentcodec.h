// The document codec: bytes on disk <-> the text the editor holds.
//
// Loading detects the encoding (byte order mark; valid UTF-8; the charset the page
// declares near its start; a statistical detector; CP932) and keeps it, together with
// the byte order mark. Line endings are never converted: the text holds CR LF, LF and
// CR exactly as found, so a document loaded and saved unedited is the same byte for
// byte. Saving refuses a character that the document's encoding cannot hold.
#pragma once

#include "common/status.h"

#include <QByteArray>
#include <QString>

enum class LineEnding { CrLf, Lf, Cr };

struct DocumentFormat {
    QByteArray encoding = QByteArrayLiteral("UTF-8"); // a name QStringConverter accepts
    bool byteOrderMark = false;
    LineEnding newLine = LineEnding::Lf; // the most frequent ending; new lines use it
    bool exact = true; // false when the text does not encode back to the bytes read

    friend bool operator==(const DocumentFormat &, const DocumentFormat &) = default;
};

struct DecodedDocument {
    QString text;
    DocumentFormat format;
};

DecodedDocument decodeDocument(const QByteArray &bytes);
// Fails, naming the first character the encoding cannot hold, instead of writing a
// replacement for it.
Status encodeDocument(const QString &text, const DocumentFormat &format, QByteArray *bytes);

Status loadDocument(const QString &path, DecodedDocument *document);
Status saveDocument(const QString &path, const QString &text, const DocumentFormat &format);

// The same, with the text as UTF-8 (the editor's storage): utf8 is exactly
// decodeDocument(bytes).text.toUtf8(), and a document that is UTF-8 already is handed
// on as read, without a round trip through UTF-16.
struct DecodedUtf8Document {
    QByteArray utf8;
    DocumentFormat format;
};
DecodedUtf8Document decodeDocumentToUtf8(QByteArray bytes);
Status loadDocumentAsUtf8(const QString &path, DecodedUtf8Document *document);
// Saves the text given as UTF-8 (a leading U+FEFF is a character of the text) as
// saveDocument saves it, but an empty text as an empty file, without a byte order
// mark (the rule of both text holders); valid UTF-8 in a UTF-8 document is written as
// it is.
Status saveDocumentFromUtf8(const QString &path, QByteArrayView utf8, const DocumentFormat &format);
// The text held as UTF-8 by the editor and the shadow copy: a leading U+FEFF is kept
// as a character of the text.
QString textFromUtf8(QByteArrayView utf8);
