// Converting a large document in two halves at once, cut just after an LF.
#include "components/twohalves.h"

#include "components/encodingtraits.h"

#include <algorithm>
#include <cstring>

namespace codec::detail {

// Both are stateless multi-byte encodings in which a trail byte is never below 0x40
// (Shift_JIS) or 0xA1 (EUC-JP): byte 0x0A is an LF wherever it stands, and each
// character after it begins afresh.
bool convertsLinesApart(const QByteArray &encoding)
{
    return encoding == ShiftJisName || encoding == EucJpName;
}

qsizetype halvingPoint(QByteArrayView bytes, qsizetype smallest)
{
    if (bytes.size() < std::max<qsizetype>(smallest, 2))
        return 0;
    const qsizetype middle = bytes.size() / 2;
    const char *const begin = bytes.data();
    // The first LF from the middle on; failing that, the last one before it.
    const void *after = std::memchr(begin + middle, '\n', size_t(bytes.size() - middle));
    qsizetype point = after ? static_cast<const char *>(after) - begin + 1 : 0;
    if (point == 0 || point == bytes.size()) {
        const qsizetype before = QByteArrayView(begin, middle).lastIndexOf('\n');
        point = before >= 0 ? before + 1 : 0;
    }
    return point > 0 && point < bytes.size() ? point : 0;
}

// An LF is never half of a surrogate pair, and QStringView::toUtf8 writes each
// character by itself.
QByteArray toUtf8InHalves(QStringView text, qsizetype smallest)
{
    if (text.size() < smallest)
        return text.toUtf8();
    const qsizetype middle = text.size() / 2;
    qsizetype point = text.indexOf(u'\n', middle) + 1;
    if (point == 0 || point == text.size())
        point = text.first(middle).lastIndexOf(u'\n') + 1;
    if (point == 0)
        return text.toUtf8();
    QByteArray first;
    QByteArray second;
    bothAtOnce([&] { first = text.first(point).toUtf8(); },
               [&] { second = text.sliced(point).toUtf8(); });
    first.append(second);
    return first;
}

} // namespace codec::detail
