// Large documents in Shift_JIS and EUC-JP are converted in two halves at once, one
// on each core. The bytes are cut just after an LF: in these encodings an LF is
// always a character of its own and nothing read before it changes how the bytes
// after it are read, so the two halves give, one after the other, what the whole
// gives. Encodings with shift states (ISO-2022-JP) and the Unicode forms other than
// UTF-8 are never cut.
#pragma once

#include "common/bothatonce.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace codec::detail {

// Below this many bytes a document is converted in one piece: a second thread would
// cost more than it saves.
constexpr qsizetype HalvingSize = 1024 * 1024;

// Whether the encoding reads and writes the text before an LF and the text after it
// apart (Shift_JIS, EUC-JP).
bool convertsLinesApart(const QByteArray &encoding);

// Just after the LF nearest the middle of bytes (UTF-8, or an encoding that converts
// lines apart); 0 when bytes are smaller than smallest, or no such LF leaves
// something on each side.
qsizetype halvingPoint(QByteArrayView bytes, qsizetype smallest = HalvingSize);

// The text as UTF-8, as QStringView::toUtf8 writes it, converted in two halves at
// once when it is large.
QByteArray toUtf8InHalves(QStringView text, qsizetype smallest = HalvingSize);

} // namespace codec::detail
