// What the document codec knows of the encodings it reads and writes: the names it
// uses, the Unicode forms and their byte order marks, how an encoder is set up to
// report what it cannot hold, and the control codes ICU reads differently in
// Shift_JIS. Shared by the parts of the codec; callers include documentcodec.h.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

namespace codec::detail {

inline const QByteArray Utf8Name = QByteArrayLiteral("UTF-8");
inline const QByteArray ShiftJisName = QByteArrayLiteral("Shift_JIS");
inline const QByteArray EucJpName = QByteArrayLiteral("EUC-JP");
inline const QByteArray Iso2022JpName = QByteArrayLiteral("ISO-2022-JP");
inline const QByteArray Latin1Name = QByteArrayLiteral("ISO-8859-1");

// ---- Unicode forms and their byte order marks ----

struct UnicodeForm {
    const char *encoding;
    const char *mark;
    qsizetype markSize;
    qsizetype unitSize;
};

// UTF-8 comes first. UTF-32LE comes before UTF-16LE: its mark begins with the
// UTF-16LE mark.
inline constexpr UnicodeForm UnicodeForms[] = {
    {"UTF-8", "\xEF\xBB\xBF", 3, 1},    {"UTF-32LE", "\xFF\xFE\0\0", 4, 4},
    {"UTF-32BE", "\0\0\xFE\xFF", 4, 4}, {"UTF-16LE", "\xFF\xFE", 2, 2},
    {"UTF-16BE", "\xFE\xFF", 2, 2},
};

// The Unicode form of that name, or null for any other encoding.
const UnicodeForm *unicodeForm(const QByteArray &encoding);
bool isUtf8(const QByteArray &encoding);
bool isUtf32(const QByteArray &encoding);
// A Unicode form's mark followed by the body.
QByteArray withMark(const UnicodeForm &form, QByteArrayView body);

// The flags of an encoder that reports every character it cannot hold.
QStringConverter::Flags encoderFlags(const QByteArray &encoding);

// ---- Shift_JIS control codes ----

// Whether ICU reads three control codes of the encoding as others.
bool rotatesControls(const QByteArray &encoding);
// ICU's reading -> the Windows reading.
void controlsFromIcu(QString *text);
// The Windows reading -> what ICU writes as the same byte.
QString controlsForIcu(const QString &text);
// Whether bytes hold one of the three control bytes. The text of bytes that hold
// none (Shift_JIS, whose two-byte codes never read as a control, or UTF-8) holds
// none of the three either, and both of the above leave it as it is.
bool holdsRotatedControl(QByteArrayView bytes);

} // namespace codec::detail
