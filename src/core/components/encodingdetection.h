// How the document codec tells a document's encoding: the charset a page declares,
// the statistical detector's guess, the test of each candidate encoding (every byte
// understood, and written back the same), and the line ending new lines get.
// decodeDocument in documentcodec.cpp tries them in order.
#pragma once

#include "components/documentcodec.h"
#include "components/twohalves.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace codec::detail {

// UTF-8 but for a few bytes.
bool isMostlyUtf8(QByteArrayView bytes);
// All seven-bit.
bool isAscii(QByteArrayView bytes);
// A lone surrogate of UTF-16 becomes U+FFFD; returns how many there were.
qsizetype replaceLoneSurrogates(QString *text);

// Decodes the whole of bytes; true only when every byte was understood.
bool decodeCleanly(const QByteArray &encoding, QByteArrayView bytes, QString *text);
// Whether the text is written as exactly these bytes.
bool encodesBackTo(const QString &text, const QByteArray &encoding, QByteArrayView bytes);

// How the bytes read in a candidate encoding: not every byte understood; understood,
// but the text does not encode back to the same bytes; or exactly.
enum class Reading { Undecodable, Inexact, Exact };
// decodeCleanly, then encodesBackTo, with the same outcome and text. An exact reading
// gives its text as UTF-8 in utf8 instead, when that is given. In an encoding that
// converts lines apart the bytes are read a stretch of lines at a time, and those of
// smallest bytes or more in two halves at once.
Reading readBack(const QByteArray &encoding, QByteArrayView bytes, QString *text,
                 QByteArray *utf8 = nullptr, qsizetype smallest = HalvingSize);

// The charset a page declares near its start, read as a browser reads it; empty
// when it declares none that can be used.
QByteArray declaredCharset(QByteArrayView bytes);
// The statistical detector's guess, or empty when it has none.
QByteArray detectedCharset(QByteArrayView bytes);
// A seven-bit document taken by the charset it declares or by ISO-2022-JP; true
// when one of them takes the bytes.
bool decodeSevenBit(const QByteArray &bytes, DecodedDocument *document);

// The decoded document in its format, the line ending counted on body (the bytes
// the text was decoded from, after any mark).
DecodedDocument finish(QString text, const QByteArray &encoding, bool byteOrderMark, bool exact,
                       QByteArrayView body);
// A document whose text does not encode back to the bytes read.
DecodedDocument finishInexact(QString text, const QByteArray &encoding, QByteArrayView bytes);

} // namespace codec::detail
