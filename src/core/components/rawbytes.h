// The raw-byte store of the document codec: UTF-8 text that may hold bytes that
// are not UTF-8, and the same text in a QString, where each such byte is a code
// unit of U+DC80 to U+DCFF. The conversions themselves (textFromUtf8, utf8FromText,
// countInvalidUtf8) are declared in documentcodec.h; this header holds what the
// other parts of the codec share of them.
#pragma once

#include <QByteArrayView>
#include <QChar>

namespace codec::detail {

// A byte that is not part of a UTF-8 character, in a QString: this + the byte.
constexpr char16_t RawByteBase = 0xDC00;

// Whether the code unit stands for a byte that is not part of a UTF-8 character.
bool isRawByte(QChar c);

// The characters of several bytes and the bytes that are not UTF-8 in a document.
struct Utf8Census {
    qsizetype characters = 0;
    qsizetype invalid = 0;
};

Utf8Census takeUtf8Census(QByteArrayView bytes);

} // namespace codec::detail
