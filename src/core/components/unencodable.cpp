// Naming the characters an encoding cannot hold (saving refuses them, saying which
// and where) and counting those it writes under other codes than they were read
// with.
#include "components/unencodable.h"

#include "components/documentcodec.h"
#include "components/encodingtraits.h"
#include "components/rawbytes.h"

#include <QHash>
#include <QStringEncoder>

using namespace Qt::StringLiterals;
using namespace codec::detail;

namespace {

// 1-based: CR LF, LF and CR each end a line.
qsizetype lineNumberAt(QStringView text, qsizetype index)
{
    qsizetype line = 1;
    for (qsizetype i = 0; i < index; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

} // namespace

namespace codec::detail {

qsizetype firstLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

// Where the first lone surrogate lies that does not stand for a raw byte, or -1.
qsizetype firstUnwritableSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() && !isRawByte(c))
            return i;
    }
    return -1;
}

bool encodesCleanly(QStringView text, const QByteArray &encoding)
{
    QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

// The index of the first character the encoding cannot hold, in a text known to
// hold one: the range is halved, never between the two halves of a surrogate pair.
qsizetype firstUnencodable(QStringView text, const QByteArray &encoding)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    for (;;) {
        const bool pairAtLow =
            low + 1 < high && text[low].isHighSurrogate() && text[low + 1].isLowSurrogate();
        const qsizetype firstLength = pairAtLow ? 2 : 1;
        if (high - low <= firstLength)
            return low;
        qsizetype middle = low + (high - low) / 2;
        if (text[middle].isLowSurrogate() && text[middle - 1].isHighSurrogate())
            middle = middle - 1 > low ? middle - 1 : middle + 1;
        if (encodesCleanly(text.sliced(low, middle - low), encoding))
            low = middle;
        else
            high = middle;
    }
}

QString describeUnencodable(QStringView text, qsizetype index, const QByteArray &encoding)
{
    char32_t codePoint = text[index].unicode();
    qsizetype length = 1;
    if (text[index].isHighSurrogate() && index + 1 < text.size() &&
        text[index + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text[index], text[index + 1]);
        length = 2;
    }
    const QString code =
        u"U+"_s + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
    const QString shown = QChar::isPrint(codePoint)
                              ? u"「%1」(%2)"_s.arg(text.sliced(index, length).toString(), code)
                              : code;
    return u"%1 行目の文字 %2 は文字コード %3 で保存できません"_s.arg(
        QString::number(lineNumberAt(text, index)), shown, QString::fromLatin1(encoding));
}

} // namespace codec::detail

// Each character of format.recoded counts as often as the text holds it, but no
// more often than it was read under another code.
qsizetype countRecoded(QByteArrayView utf8, const DocumentFormat &format)
{
    QHash<QString, qsizetype> read;
    for (qsizetype i = 0; i < format.recoded.size(); ++i) {
        const bool pair = format.recoded[i].isHighSurrogate() && i + 1 < format.recoded.size();
        ++read[format.recoded.sliced(i, pair ? 2 : 1)];
        if (pair)
            ++i;
    }
    qsizetype count = 0;
    for (auto entry = read.cbegin(); entry != read.cend(); ++entry) {
        const QByteArray code = entry.key().toUtf8();
        qsizetype held = 0;
        for (qsizetype at = utf8.indexOf(code); at >= 0 && held < entry.value();
             at = utf8.indexOf(code, at + code.size()))
            ++held;
        count += held;
    }
    return count;
}

QString describeRecoded(QByteArrayView utf8, const DocumentFormat &format)
{
    if (format.exact)
        return QString();
    const QString encoding = QString::fromLatin1(format.encoding);
    // Without characters to name, the difference lies in the bytes between them
    // (the escape sequences of an encoding with shift states).
    if (format.recoded.isEmpty())
        return u"読み込んだときと違うバイト列で書きました（%1）"_s.arg(encoding);
    const qsizetype count = countRecoded(utf8, format);
    if (count == 0)
        return QString();
    return u"%1 文字を読み込んだときと違うコードで書きました（%2）"_s.arg(QString::number(count),
                                                                          encoding);
}
