/*
 * Holds the shared plumbing every measure uses: run settings, median timing over rotated rounds,
 * Markdown table rows, generated HTML inputs, files and folders, and event-loop waits. A measure
 * typically builds its inputs with the generators, times several competing functions through
 * rotate(), wraps the medians in a Row and prints it after printHeader(). The quick setting lives
 * in one process-wide value that repetitions() reads, so setQuick must come before any measure
 * asks for repetitions.
 */
#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {
// Process-wide run settings; a full run until setQuick changes it.
RunSettings g_settings;
}

const RunSettings &settings()
{
    return g_settings;
}

void setQuick(bool quick)
{
    g_settings.quick = quick;
}

int RunSettings::repetitions(qsizetype bytes) const
{
    if (quick)
        return 3;
    // With 50 MB or more, a full run does 5 rounds instead of 9: 10 MB gives 9, 60 MB gives 5;
    // quick runs always give 3.
    return bytes >= 50 * MB ? 5 : 9;
}

// The vector is taken by value because sorting reorders it. An empty list gives 0. Example:
// {3,1,2} sorts to 1,2,3 and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> rotate(int repetitions, const std::vector<std::function<double()>> &runs)
{
    // The warm-up round's times are discarded.
    for (const auto &run : runs)
        run();
    std::vector<std::vector<double>> times(runs.size());
    for (int round = 0; round < repetitions; ++round) {
        for (size_t k = 0; k < runs.size(); ++k) {
            // The starting function shifts by one each round: with three runs, round 0 calls
            // 0,1,2, round 1 calls 1,2,0 and round 2 calls 2,0,1. Each time still goes to its own
            // function's series.
            const size_t which = (k + size_t(round)) % runs.size();
            times[which].push_back(runs[which]());
        }
    }
    // One median per function, in the order the functions were passed.
    std::vector<double> medians;
    for (const auto &series : times)
        medians.push_back(median(series));
    return medians;
}

Row timed(const QString &measure, const QString &size, double value, const QString &baseline,
          double baselineValue, double target)
{
    Row row;
    row.measure = measure;
    row.size = size;
    row.value = value;
    row.baseline = baseline;
    row.baselineValue = baselineValue;
    row.target = target;
    return row;
}

void printHeader()
{
    // The column order here must match the seven cells printRow writes.
    std::printf("| measure | size | median | baseline | baseline median | ratio | target |\n");
    std::printf("|---|---|---:|---|---:|---:|---|\n");
    std::fflush(stdout);
}

namespace {
QString amount(double value, const QString &unit)
{
    // Fewer decimals for larger values, so that about three significant digits show: 4.567 gives
    // "4.57", 45.67 gives "45.7" and 456.7 gives "457".
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    return QString::number(value, 'f', decimals) + u' ' + unit;
}
} // namespace

void printRow(const Row &row)
{
    // A ratio set on the row (zero or more) wins over value / baselineValue. With no baseline the
    // ratio is 0 and shows as a dash. Example: 30 against 20 gives "1.50×".
    const double ratio =
        row.ratio >= 0 ? row.ratio : (row.baselineValue > 0 ? row.value / row.baselineValue : 0);
    QString ratioText = ratio > 0 ? QString::number(ratio, 'f', 2) + u'×' : u"—"_s;
    if (!row.ratioNote.isEmpty())
        ratioText += u' ' + row.ratioNote;
    QString target = u"—"_s;
    // A ratio target takes precedence over an absolute limit; with neither, the target cell is a
    // dash.
    if (row.target > 0) {
        target = u"≤ "_s + QString::number(row.target, 'g', 3) + u"×: "_s +
                 (ratio <= row.target ? u"met"_s : u"**missed**"_s);
    } else if (row.limit > 0) {
        target = u"≤ "_s + amount(row.limit, row.unit) + u": "_s +
                 (row.value <= row.limit ? u"met"_s : u"**missed**"_s);
    }
    const QString line = u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n"_s.arg(
        row.measure, row.size, amount(row.value, row.unit), row.baseline,
        row.baselineValue > 0 ? amount(row.baselineValue, row.unit) : u"—"_s, ratioText, target);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString sizeLabel(qsizetype bytes)
{
    // Labels use decimal units with three significant digits: 1,500,000 bytes gives "1.5 MB", and
    // 2,500 gives "2.5 kB".
    if (bytes >= MB)
        return QString::number(double(bytes) / MB, 'g', 3) + u" MB"_s;
    return QString::number(double(bytes) / 1000, 'g', 3) + u" kB"_s;
}

QString countLabel(qsizetype count)
{
    QString digits = QString::number(count);
    // Commas are inserted from the right: "1234567" gets a comma at 4 and then at 1, giving
    // "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

// ---- Generated inputs

namespace {

qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (const QChar c : text)
        size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return size;
}

// Appends lines made by `line(n)` until the UTF-8 size reaches `bytes`.
QString fill(qsizetype bytes, const QString &head, const QString &tail,
             const std::function<QString(qsizetype)> &line)
{
    QString text;
    text.reserve(bytes);
    text += head;
    // The tail's size is counted up front, so the loop stops early enough for the tail to fit. The
    // result can still overshoot the target by up to one line.
    qsizetype size = utf8Size(head) + utf8Size(tail);
    for (qsizetype n = 0; size < bytes; ++n) {
        const QString next = line(n);
        text += next;
        size += utf8Size(next);
    }
    text += tail;
    return text;
}

const QString Words[] = {
    u"日本語の本文です。"_s,
    u"The quick brown fox jumps over the lazy dog."_s,
    u"東京都千代田区の地図と案内"_s,
    u"lorem ipsum dolor sit amet"_s,
    u"カタカナとひらがなの混じった文"_s,
};

} // namespace

QString htmlPage(qsizetype bytes, const QString &charset)
{
    const QString head = u"<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"%1\">\n"
                         u"<title>ベンチマーク</title>\n</head>\n<body>\n"_s.arg(charset);
    const QString tail = u"</body>\n</html>\n"_s;
    return fill(bytes, head, tail, [](qsizetype n) {
        // Every twentieth line is a heading whose id matches the in-page links of the lines after
        // it.
        if (n % 20 == 0)
            return u"<h2 id=\"s%1\">第%1節 見出し</h2>\n"_s.arg(n / 20);
        return u"<p class=\"t%1\">%2 %3 <a href=\"#s%4\">%4</a></p>\n"_s.arg(
            QString::number(n % 7), Words[n % 5], Words[(n + 2) % 5], QString::number(n % 97));
    });
}

QString minifiedPage(qsizetype bytes)
{
    const QString head = u"<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"UTF-8\">"
                         u"<title>minified</title><style>.a{color:#333}.b{margin:0}</style>"
                         u"</head><body>"_s;
    const QString tail = u"</body></html>"_s;
    return fill(bytes, head, tail, [](qsizetype n) {
        return u"<div class=\"a\"><p class=\"b\">%1 <a href=\"#x%2\">リンク%2</a></p></div>"_s.arg(
            Words[n % 5], QString::number(n));
    });
}

QString replaceSearch()
{
    return u"class=\"a\""_s;
}

QString replaceReplacement()
{
    return u"class=\"item\""_s;
}

QString denseReplaceText(qsizetype bytes)
{
    return fill(bytes, QString(), QString(), [](qsizetype n) {
        // The line number is zero-padded to eight digits, so lines stay about the same length.
        return u"<li class=\"a\">項目 %1 の説明です。</li>\n"_s.arg(n, 8, 10, QChar(u'0'));
    });
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool makeFolder(const QString &path, qsizetype pages)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray folder = QFile::encodeName(path);
    const char *const others[] = {".css", ".png", ".txt", ".js"};
    auto touch = [&](const QByteArray &name) {
        const QByteArray full = folder + '/' + name;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    };
    for (qsizetype n = 0; n < pages; ++n) {
        const QByteArray number = QByteArray::number(n).rightJustified(6, '0');
        QByteArray name;
        // Example names: page 50 gets the non-ASCII name, 10 gives "Page-000010.HTM", 3 gives
        // "page-000003.htm" and 7 gives "page-000007.html".
        if (n % 50 == 0)
            name = QStringLiteral("ページ%1.html").arg(n).toUtf8();
        else if (n % 10 == 0)
            name = "Page-" + number + ".HTM";
        else
            name = "page-" + number + (n % 3 ? ".html" : ".htm");
        if (!touch(name))
            return false;
        // Every fourth page adds an empty asset whose extension cycles by n / 4: page 0 gets .css,
        // 4 gets .png, 8 gets .txt and 12 gets .js.
        if (n % 4 == 0 && !touch("asset-" + number + others[(n / 4) % 4]))
            return false;
    }
    return true;
}

QString sourceDir()
{
    return QString::fromUtf8(TOLVANE_SOURCE_DIR);
}

void settle(int milliseconds)
{
    // The nested loop returns when the timer fires, so queued events are handled during the wait.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
