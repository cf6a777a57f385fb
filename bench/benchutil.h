// What every measure shares: the clock, medians, the rows of the table, the
// generated documents and folders, and the run settings (full or quick).
#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// Sizes and repetitions of one run. The quick run uses sizes a tenth or less of
// the full ones and fewer repetitions; its ratios are indicative only.
struct RunSettings {
    bool quick = false;
    int repetitions(qsizetype bytes) const;
};
const RunSettings &settings();
void setQuick(bool quick);

constexpr qsizetype MB = 1000 * 1000;

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values);

// Runs each of the functions in turn, repetitions times, each returning the
// milliseconds it measured itself (its set-up stays outside the timed part), so that
// all of them see the same moments of a noisy machine; the order rotates every
// round. One unrecorded round goes first, to warm the page cache and the allocator.
// Returns the median of each.
std::vector<double> rotate(int repetitions, const std::vector<std::function<double()>> &runs);

// One line of the table. A target is a ratio (or a limit, a value) the row must stay
// at or under; a row with neither is shown for what it explains.
struct Row {
    QString measure;
    QString size;
    double value = 0;
    QString baseline;
    double baselineValue = 0;
    QString unit = QStringLiteral("ms");
    double target = 0;
    // An absolute limit on the value instead, in the row's unit; zero for none.
    double limit = 0;
    // The ratio shown; by default value / baselineValue.
    double ratio = -1;
    QString ratioNote;
};
// A row of times in ms.
Row timed(const QString &measure, const QString &size, double value, const QString &baseline,
          double baselineValue, double target = 0);
void printHeader();
void printRow(const Row &row);
QString sizeLabel(qsizetype bytes);
QString countLabel(qsizetype count);

// ---- Generated inputs

// An HTML page of about the given number of UTF-8 bytes: Japanese and ASCII text in
// lines of about 80 bytes, ending in LF, declaring the given charset.
QString htmlPage(qsizetype bytes, const QString &charset);
// The same kind of page with no line break at all, as minifiers write it.
QString minifiedPage(qsizetype bytes);
// Lines of about 40 characters, each holding exactly one occurrence of
// replaceSearch().
QString denseReplaceText(qsizetype bytes);
QString replaceSearch();
QString replaceReplacement();

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A folder of `pages` HTML files (".html" and ".htm", a few in upper case and with
// Japanese names) and pages / 4 other files (style sheets, images, text).
bool makeFolder(const QString &path, qsizetype pages);

// The folder the program's sources are in (for data/readme.html).
QString sourceDir();

// Lets queued events run for the given time.
void settle(int milliseconds);
// Runs the event loop until the sender emits the signal; false on a time-out.
template <typename Sender, typename Signal>
bool waitFor(Sender *sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(sender, signal, &loop, [&loop] { loop.exit(0); });
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    const bool arrived = loop.exec() == 0;
    QObject::disconnect(done);
    return arrived;
}

} // namespace bench
