// Naming the characters of a text that an encoding cannot hold, or writes under
// other codes than they were read with. The counts and descriptions the window
// shows (countRecoded, describeRecoded) are declared in documentcodec.h; this header
// holds what the codec's encoder uses to refuse a character.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace codec::detail {

// Where the first lone surrogate of the text lies, or -1.
qsizetype firstLoneSurrogate(QStringView text);
// Where the first lone surrogate lies that does not stand for a raw byte, or -1.
qsizetype firstUnwritableSurrogate(QStringView text);

// Whether the encoding holds every character of the text.
bool encodesCleanly(QStringView text, const QByteArray &encoding);
// The index of the first character the encoding cannot hold, in a text known to
// hold one.
qsizetype firstUnencodable(QStringView text, const QByteArray &encoding);
// The character at index, its line and the encoding, told for the user.
QString describeUnencodable(QStringView text, qsizetype index, const QByteArray &encoding);

} // namespace codec::detail
