// The document codec: bytes on disk <-> the text the editor holds.
//
// Loading detects the encoding (byte order mark; valid UTF-8; the charset the page
// declares near its start; UTF-8 but for a few bytes; a statistical detector; CP932)
// and keeps it, together with the byte order mark. Line endings are never converted:
// the text holds CR LF, LF and CR exactly as found, so a document loaded and saved
// unedited is the same byte for byte. Saving refuses a character that the document's
// encoding cannot hold.
//
// A UTF-8 document may hold bytes that are not UTF-8 (a page that declares UTF-8 or
// is UTF-8 but for a few bytes). They are kept as they are: in UTF-8 storage (the
// editor's and the shadow copy's) as the bytes themselves, which the editor shows
// as raw bytes; in a QString as the code units U+DC80 to U+DCFF, one for each byte
// 0x80 to 0xFF that is not part of a character. Saving in UTF-8 writes them back as
// the bytes they stand for. Only bytes that are text in no encoding are read one
// character a byte (Latin-1).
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
    // No encoding understood every byte: read one character a byte (ISO-8859-1), so
    // that none is lost. Such a document is not text.
    bool oneCharacterPerByte = false;
    // The characters that were read under other codes than the ones saving writes for
    // them (a duplicate code of Shift_JIS; a lone surrogate of UTF-16, read as
    // U+FFFD), once for each time they were read. Empty when the document is exact.
    QString recoded;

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

Status saveDocument(const QString &path, const QString &text, const DocumentFormat &format);

// The same, with the text as UTF-8 (the editor's storage): utf8 is
// decodeDocument(bytes).text.toUtf8(), except that a document that is UTF-8 already
// is handed on as read, without a round trip through UTF-16 and with any bytes in it
// that are not UTF-8 kept as they are.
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
// as a character of the text, and a byte that is not part of a UTF-8 character
// becomes the code unit U+DC00 + the byte.
QString textFromUtf8(QByteArrayView utf8);
// The reverse: the text as UTF-8 storage, U+DC80 to U+DCFF standing alone written as
// the bytes 0x80 to 0xFF. Any other lone surrogate is written as "?", as
// QString::toUtf8 writes it.
QByteArray utf8FromText(QStringView text);
// How many bytes of utf8 are not part of a UTF-8 character.
qsizetype countInvalidUtf8(QByteArrayView utf8);
// How many characters of the text, given as the editor stores it, saving writes
// under other codes than the ones they were read with: those of format.recoded that
// the text still holds.
qsizetype countRecoded(QByteArrayView utf8, const DocumentFormat &format);
// What saving this text writes under other codes than it was read with, told in a
// few words for the user (how many characters, the encoding); empty when nothing.
QString describeRecoded(QByteArrayView utf8, const DocumentFormat &format);

// The charset labels of pages. The encoding a browser reads for a label a page
// declares, as the codec names it (a page cannot declare UTF-16 in its own
// bytes: that means UTF-8; ISO-8859-1 and US-ASCII mean windows-1252); empty
// when no encoding of that name can be used.
QByteArray encodingForLabel(QByteArrayView label);
// The label a page is best given for an encoding the codec names.
QByteArray labelForEncoding(const QByteArray &encoding);
// Whether a browser reads the two encodings the codec names as one.
bool sameForBrowsers(const QByteArray &a, const QByteArray &b);
