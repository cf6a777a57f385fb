// The measures of what follows by itself: the live preview after a key, the
// lists after files change on disk, and the watch on a page's many files.
#include "benchutil.h"
#include "checks/checklist.h"
#include "checks/encodingdeclarations.h"
#include "checks/markupcheck.h"
#include "checks/pagechecks.h"
#include "checks/pagelinks.h"
#include "childprocess.h"
#include "components/browserview.h"
#include "components/liveview.h"
#include "components/pagemap.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "files/folderwatch.h"
#include "measures.h"
#include "nullbrowser.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

QByteArray record(const QString &text)
{
    return '"' + text.toUtf8() + "\"\r\n";
}

// A key typed at the end of the editor's text, as the keyboard delivers it.
void typeKey(QWidget *editor, QChar character)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(character));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

// The same, queued as the window system delivers it.
void postKey(QWidget *editor, QChar character)
{
    QCoreApplication::postEvent(
        editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(character)));
    QCoreApplication::postEvent(
        editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(character)));
}

} // namespace

// The moments the engine's surface of a view painted a frame.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *surface) : m_surface(surface)
    {
        surface->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        if (m_surface)
            m_surface->removeEventFilter(this);
    }
    // The first paint after the moment, waited for; a negative value on a time-out.
    double msToFirstPaintAfter(Clock::time_point start, int timeoutMs)
    {
        // A paint that came already, since the moment.
        for (const Clock::time_point paint : m_recent) {
            if (paint >= start)
                return std::chrono::duration<double, std::milli>(paint - start).count();
        }
        m_start = start;
        m_painted = false;
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        while (!m_painted && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_painted ? std::chrono::duration<double, std::milli>(m_paint - start).count() : -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_recent.push_back(Clock::now());
            if (m_recent.size() > 16)
                m_recent.erase(m_recent.begin());
        }
        if (event->type() == QEvent::Paint && !m_painted) {
            const auto now = Clock::now();
            if (now >= m_start) {
                m_painted = true;
                m_paint = now;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_surface;
    Clock::time_point m_start;
    Clock::time_point m_paint;
    bool m_painted = false;
    std::vector<Clock::time_point> m_recent;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[at];
}

// Twenty keys typed into the editor, each queued as the window system queues it:
// the median time from a key to the editor's paint.
double typedToPaint(QWidget *editor, PaintWatch &editorPaints)
{
    std::vector<double> keys;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        postKey(editor, u'y');
        keys.push_back(editorPaints.msToFirstPaintAfter(start, 10000));
        settle(30);
    }
    return bench::median(keys);
}

// The editor's caret inside the first paragraph of the page, where a change shows
// on the first screen.
void caretInFirstParagraph(SourceEditor *editor)
{
    const QString text = editor->Text();
    const qsizetype paragraph = text.indexOf(u"<p class="_s);
    const qsizetype inside = text.indexOf(u'>', paragraph) + 1;
    const long at = long(QStringView(text).left(inside).toUtf8().size());
    editor->select({at, at});
}

// The window started on the page, as a restart shows it, with its live
// preview turned on and shown; false when either never came.
bool shownWithLivePreview(form1 &window)
{
    window.show();
    if (!waitFor(window.WebBrowser1, &BrowserView::NavigateComplete2, 120000)) {
        std::fprintf(stderr, "the restored page never finished loading\n");
        return false;
    }
    window.liveToggle->trigger();
    return waitFor(window.WebBrowser1, &BrowserView::LiveShown, 60000);
}

// The program's state file, pointing at the page in the working folder.
void recordPage(const QTemporaryDir &work, const QString &page)
{
    writeFile(work.filePath(u"property.ini"_s),
              record(work.path()) + record(work.path()) + record(page));
}

void livePreview()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    struct Size {
        qsizetype bytes;
        int runs;
        double medianLimit;
        double p95Limit;
    };
    const std::vector<Size> sizes{{50 * 1000, settings().quick ? 12 : 40, 50, 100},
                                  {MB, settings().quick ? 5 : 15, 150, 0}};
    for (const Size &size : sizes) {
        const QString page = work.filePath(u"page-%1.html"_s.arg(size.bytes));
        const QString text = htmlPage(size.bytes, u"UTF-8"_s);
        writeFile(page, text.toUtf8());
        recordPage(work, page);
        form1 window;
        if (!shownWithLivePreview(window))
            return;
        auto *engine = qobject_cast<WebEngineBrowser *>(window.WebBrowser1);
        PaintWatch livePaints(engine->liveView()->focusProxy());
        window.RichTextBox1->setFocus();
        caretInFirstParagraph(window.RichTextBox1);

        // The floor: the same change made by a script in a bare view of the page.
        QWebEngineView bare;
        bare.resize(window.WebBrowser1->size());
        bare.show();
        bare.load(QUrl::fromLocalFile(page));
        waitFor(&bare, &QWebEngineView::loadFinished, 60000);
        PaintWatch barePaints(bare.focusProxy());

        bool ok = true;
        std::vector<double> live;
        std::vector<double> floor;
        for (int run = 0; run <= size.runs; ++run) {
            settle(150);
            auto start = Clock::now();
            typeKey(window.RichTextBox1, u'x');
            const double toLive = livePaints.msToFirstPaintAfter(start, 30000);
            ok = ok && toLive >= 0;
            settle(150);
            start = Clock::now();
            bare.page()->runJavaScript(
                u"document.querySelector('p').firstChild.insertData(0, 'x')"_s);
            const double toBare = barePaints.msToFirstPaintAfter(start, 30000);
            ok = ok && toBare >= 0;
            if (run > 0) { // the first round warms up
                live.push_back(toLive);
                floor.push_back(toBare);
            }
        }
        if (!ok)
            std::fprintf(stderr, "a live change was never painted\n");
        const QString label = u"UTF-8 page, "_s + sizeLabel(size.bytes);
        const QString floorName =
            u"bare QWebEngineView: the same change made by a script, to its paint"_s;
        Row median = timed(u"Live preview: key to the engine's paint of the change (median)"_s,
                           label, bench::median(live), floorName, bench::median(floor));
        median.limit = size.medianLimit;
        printRow(median);
        if (size.p95Limit > 0) {
            Row p95 = timed(u"Live preview: key to the engine's paint (95th percentile)"_s, label,
                            percentile(live, 0.95), floorName, percentile(floor, 0.95));
            p95.limit = size.p95Limit;
            printRow(p95);
        }

        // A key in the editor, from the moment it is queued as the window system
        // queues it to the editor's paint, with the preview following the text and
        // without: whatever the preview does before that paint, the key waits for.
        if (size.bytes < MB) {
            PaintWatch editorPaints(window.RichTextBox1->viewport());
            const auto typing = [&](bool following) {
                return [&, following] {
                    window.liveToggle->setChecked(following);
                    settle(300);
                    return typedToPaint(window.RichTextBox1, editorPaints);
                };
            };
            const std::vector<double> m =
                rotate(settings().quick ? 3 : 7, {typing(true), typing(false)});
            printRow(timed(u"Typing with the live preview on: key to the editor's paint"_s, label,
                           m[0], u"the same with the live preview off"_s, m[1], 1.2));
            window.liveToggle->setChecked(true);
        }
    }
    QDir::setCurrent(previous);
}

// The whole program's memory as the live preview follows a long run of edits of
// a page: after the first change, and after many more.
void liveMemory()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const qsizetype bytes = 500 * 1000;
    const QString page = work.filePath(u"page.html"_s);
    writeFile(page, htmlPage(bytes, u"UTF-8"_s).toUtf8());
    recordPage(work, page);
    {
        form1 window;
        if (!shownWithLivePreview(window))
            return;
        window.RichTextBox1->setFocus();
        caretInFirstParagraph(window.RichTextBox1);
        // Keys as a quick typist gives them, eight a second: between them the page
        // has the idle time in which the engine collects what the changes left.
        const auto change = [&] {
            const auto start = Clock::now();
            typeKey(window.RichTextBox1, u'x');
            const bool shown = waitFor(window.WebBrowser1, &BrowserView::LiveShown, 30000);
            settle(std::max(0, 125 - int(msSince(start))));
            return shown;
        };
        bool ok = change();
        settle(1000);
        const double first = double(treePssKb(int(::getpid()))) * 1024 / 1e6;
        const int updates = settings().quick ? 200 : 1000;
        for (int i = 1; i < updates && ok; ++i)
            ok = change();
        settle(1000);
        const double last = double(treePssKb(int(::getpid()))) * 1024 / 1e6;
        if (!ok)
            std::fprintf(stderr, "a live change was never shown\n");
        Row row;
        row.measure =
            u"whole program's memory (PSS of every process) after %1 live updates, 8 keys a second"_s
                .arg(updates);
        row.size = u"UTF-8 page, "_s + sizeLabel(bytes);
        row.value = last;
        row.unit = u"MB"_s;
        row.baseline = u"the same after the first update"_s;
        row.baselineValue = first;
        row.target = 1.1;
        printRow(row);
    }
    QDir::setCurrent(previous);
}

void followDisk()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QString folder = work.filePath(u"site"_s);
    makeFolder(folder, 1000);
    writeFile(work.filePath(u"property.ini"_s),
              record(folder) + record(folder) + record(folder + u"/none.html"_s));
    {
        form1 window(new NullBrowser);
        window.show();
        settle(500);
        QAbstractItemModel *listed = window.Combo1->list()->model();

        // A file created: until the list shows it, against the bare notice of the
        // change from the platform's watcher.
        int n = 0;
        bool ok = true;
        const auto follow = [&] {
            settle(300);
            const QString name = u"new-%1.html"_s.arg(++n);
            const auto start = Clock::now();
            writeFile(folder + u'/' + name, "<p></p>");
            ok = waitFor(listed, &QAbstractItemModel::modelReset, 10000) && ok;
            ok = window.Combo1->entries().contains(name) && ok;
            return msSince(start);
        };
        QFileSystemWatcher bare({folder});
        const auto notice = [&] {
            settle(300);
            const auto start = Clock::now();
            writeFile(folder + u"/bare-%1.html"_s.arg(++n), "<p></p>");
            ok = waitFor(&bare, &QFileSystemWatcher::directoryChanged, 10000) && ok;
            const double ms = msSince(start);
            // The list follows this one too; let it, outside the timed part.
            waitFor(listed, &QAbstractItemModel::modelReset, 10000);
            return ms;
        };
        const std::vector<double> m = rotate(settings().quick ? 5 : 15, {follow, notice});
        if (!ok)
            std::fprintf(stderr, "a change was not followed\n");
        Row created = timed(u"Lists follow the disk: file created to Combo1 showing it"_s,
                            countLabel(window.Combo1->count()) + u" pages"_s, m[0],
                            u"QFileSystemWatcher's own notice of the same change"_s, m[1]);
        created.limit = 500;
        printRow(created);

        // A thousand files written at once: how many refills, and how long until the
        // last is listed.
        settle(500);
        int refills = 0;
        const QMetaObject::Connection counting = QObject::connect(
            listed, &QAbstractItemModel::modelReset, listed, [&refills] { ++refills; });
        const int before = window.Combo1->count();
        const auto start = Clock::now();
        for (int i = 0; i < 1000; ++i)
            writeFile(folder + u"/batch-%1.html"_s.arg(i), "<p></p>");
        const double written = msSince(start);
        while (window.Combo1->count() < before + 1000 && msSince(start) < 10000)
            waitFor(listed, &QAbstractItemModel::modelReset, 10000);
        const double shown = msSince(start);
        settle(1500);
        QObject::disconnect(counting);
        Row batch;
        batch.measure = u"Lists follow the disk: refills for 1,000 files written at once"_s;
        batch.size = u"1,000 files in %1 ms, all listed after %2 ms"_s.arg(written, 0, 'f', 0)
                         .arg(shown, 0, 'f', 0);
        batch.value = refills;
        batch.unit = u"refills"_s;
        batch.baseline = u"one refill"_s;
        batch.baselineValue = 1;
        batch.limit = 1;
        printRow(batch);
    }
    QDir::setCurrent(previous);
}

namespace {

// The files a page loads from its folder: images and scripts in folders of a
// thousand each, as a large site keeps them. Their paths as the preview reports them.
QStringList makePageFiles(const QString &folder, qsizetype count)
{
    QStringList files;
    files.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString part = folder + u"/part-%1"_s.arg(i / 1000, 2, 10, QLatin1Char('0'));
        if (i % 1000 == 0 && !QDir().mkpath(part))
            return {};
        const QString file = part + u"/file-%1.png"_s.arg(i, 5, 10, QLatin1Char('0'));
        if (!writeFile(file, "png"))
            return {};
        files << file;
    }
    return files;
}

} // namespace

void watchManyFiles()
{
    QTemporaryDir work;
    const qsizetype count = settings().quick ? 3000 : 30000;
    const QStringList page = makePageFiles(work.filePath(u"page"_s), count);
    const QStringList other = makePageFiles(work.filePath(u"other"_s), count);
    if (page.isEmpty() || other.isEmpty()) {
        std::fprintf(stderr, "the page's files could not be written\n");
        return;
    }

    // The window's step after a navigation: the page's files noted and watched,
    // when the page before used none of them, the same ones (保存・更新), or as many
    // others.
    const auto firstPage = [&] {
        FolderWatch watch;
        const auto start = Clock::now();
        watch.watchFiles(page);
        return msSince(start);
    };
    FolderWatch shown;
    shown.watchFiles(page);
    const auto samePage = [&] {
        const auto start = Clock::now();
        shown.watchFiles(page);
        return msSince(start);
    };
    const auto otherPage = [&] {
        FolderWatch watch;
        watch.watchFiles(other);
        const auto start = Clock::now();
        watch.watchFiles(page);
        return msSince(start);
    };
    const auto bare = [&] {
        QFileSystemWatcher watcher;
        const auto start = Clock::now();
        watcher.addPaths(page);
        return msSince(start);
    };
    const std::vector<double> m =
        rotate(settings().quick ? 3 : 5, {firstPage, samePage, otherPage, bare});
    const QString size = countLabel(count) + u" loaded files in "_s +
                         countLabel((count + 999) / 1000) + u" folders"_s;
    const QString baseline = u"QFileSystemWatcher::addPaths of the same paths"_s;
    printRow(timed(u"the window's stall after a navigation (FolderWatch::watchFiles): "
                   u"a page's files noted and watched"_s,
                   size, m[0], baseline, m[3], 1.5));
    printRow(timed(u"the window's stall: the same page again (保存・更新)"_s, size, m[1], baseline,
                   m[3], 1.5));
    printRow(timed(u"the window's stall: after a page of as many other files"_s, size, m[2],
                   baseline, m[3], 1.5));
}

// Source and page mapped both ways, on a 1 MB page in the live preview: a caret
// moved by a key (Down) to the outline's paint over the page, and a Ctrl+click
// on an element to the editor's paint of its selected tag; each beside an empty
// script's round trip to the same page.
void sourceMap()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QString page = work.filePath(u"page.html"_s);
    writeFile(page, htmlPage(MB, u"UTF-8"_s).toUtf8());
    recordPage(work, page);
    form1 window;
    if (!shownWithLivePreview(window))
        return;
    auto *engine = qobject_cast<WebEngineBrowser *>(window.WebBrowser1);
    PageMap *map = engine->pageMap();
    SourceEditor *editor = window.RichTextBox1;
    editor->setFocus();
    caretInFirstParagraph(editor);
    PaintWatch outlinePaints(map->outlineWidget());
    PaintWatch editorPaints(editor->viewport());
    QWidget *surface = map->view()->focusProxy();
    const auto roundTrip = [&] {
        bool answered = false;
        const auto start = Clock::now();
        map->view()->page()->runJavaScript(u"0"_s, QWebEngineScript::ApplicationWorld,
                                           [&](const QVariant &) { answered = true; });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return msSince(start);
    };
    const auto down = [&] {
        QCoreApplication::postEvent(editor,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        QCoreApplication::postEvent(
            editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
    };

    // After an edit, the first outline notes the page's source again: the 1 MB
    // text marked, sent and matched with the page.
    std::vector<double> renoted;
    auto start = Clock::now();
    for (int run = 0; run < 3; ++run) {
        typeKey(editor, u'x');
        waitFor(window.WebBrowser1, &BrowserView::LiveShown, 30000);
        settle(500);
        start = Clock::now();
        down();
        renoted.push_back(outlinePaints.msToFirstPaintAfter(start, 60000));
    }
    const double first = bench::median(renoted);

    const int runs = settings().quick ? 12 : 40;
    std::vector<double> moves;
    std::vector<double> selections;
    std::vector<double> clicks;
    std::vector<double> plainClicks;
    int missed = 0;
    // When the editor's selection last changed.
    std::optional<Clock::time_point> selectedAt;
    QObject::connect(editor, &QsciScintilla::selectionChanged, editor, [&] {
        if (!selectedAt)
            selectedAt = Clock::now();
    });
    std::vector<double> floor;
    bool ok = first >= 0;
    for (int run = 0; run < runs; ++run) {
        settle(100);
        start = Clock::now();
        down();
        const double moved = outlinePaints.msToFirstPaintAfter(start, 10000);
        ok = ok && moved >= 0;
        moves.push_back(moved);
        settle(100);
        floor.push_back(roundTrip());

        // A Ctrl+click on the middle of what is in view of the element outlined,
        // the caret away from it first.
        const QPoint at = (map->outlineRect() & surface->rect()).center();
        const SourceEditor::Range was = editor->selection();
        const auto click = [&](QPoint where, Qt::KeyboardModifiers modifiers) {
            QCoreApplication::postEvent(surface,
                                        new QMouseEvent(QEvent::MouseButtonPress, where,
                                                        surface->mapToGlobal(where), Qt::LeftButton,
                                                        Qt::LeftButton, modifiers));
            QCoreApplication::postEvent(surface,
                                        new QMouseEvent(QEvent::MouseButtonRelease, where,
                                                        surface->mapToGlobal(where), Qt::LeftButton,
                                                        Qt::NoButton, modifiers));
        };
        editor->select({0, 0});
        settle(100);
        selectedAt.reset();
        start = Clock::now();
        click(at, Qt::ControlModifier);
        const auto deadline = start + std::chrono::seconds(10);
        while (!selectedAt && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const SourceEditor::Range tag = editor->selection();
        if (!selectedAt || tag.start == 0) {
            ++missed;
            editor->select(was);
            editor->setFocus();
            continue;
        }
        // The editor's first paint once the tag is selected: it may come in the
        // same turn of the event loop as the selection.
        const double painted = editorPaints.msToFirstPaintAfter(*selectedAt, 10000);
        selections.push_back(
            std::chrono::duration<double, std::milli>(*selectedAt - start).count());
        clicks.push_back(selections.back() + painted);

        // The same selection after a plain click on the page's margin.
        editor->select({0, 0});
        settle(100);
        start = Clock::now();
        click(QPoint(2, 2), Qt::NoModifier);
        settle(5);
        editor->select({tag.end, tag.start});
        plainClicks.push_back(editorPaints.msToFirstPaintAfter(start, 10000));
        editor->setFocus();
    }
    if (!ok)
        std::fprintf(stderr, "an outline or a selection was never painted\n");
    const QString label = u"UTF-8 page, "_s + sizeLabel(MB);
    const QString floorName = u"an empty script's round trip to the same page"_s;
    Row move = timed(u"Caret moved by a key: to the outline's paint over its element (median)"_s,
                     label, bench::median(moves), floorName, bench::median(floor));
    move.limit = 50;
    printRow(move);
    Row shown = timed(u"Ctrl+click on an element: to the editor's paint of its tag (median)"_s,
                      label, bench::median(clicks),
                      u"a plain click on the page's margin, then the same selection, to the "
                      u"editor's paint"_s,
                      bench::median(plainClicks));
    shown.limit = 50;
    printRow(shown);
    if (missed)
        std::fprintf(stderr, "%d of %d Ctrl+clicks selected nothing\n", missed, runs);
    printRow(timed(u"After an edit, the first caret move: to the outline's paint (the source "
                   u"marked and matched again)"_s,
                   label, first, floorName, bench::median(floor)));
    QDir::setCurrent(previous);
}

} // namespace bench

namespace bench {

// Typing into a 1 MB page whose checks found thousands of places, with the list
// of them open, from the moment a run of the checks starts (as a save starts
// one), against the same typing with no checks at all: a key waits for none of
// them.
void pageChecks()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QString page = work.filePath(u"page.html"_s);
    QString text = htmlPage(MB - 200 * 1000, u"UTF-8"_s);
    // Broken links and misnested markup before the end of the body.
    QString faults;
    for (int i = 0; i < 2000; ++i)
        faults += u"<p><a href=\"missing-%1.html\">x</a> <b><i>y</b></i></p>\n"_s.arg(i);
    text.insert(text.lastIndexOf(u"</body>"_s), faults);
    writeFile(page, text.toUtf8());
    recordPage(work, page);

    form1 window(new NullBrowser);
    window.show();
    if (!waitFor(window.pageChecks, &PageChecks::finished, 60000)) {
        std::fprintf(stderr, "the checks of the page never finished\n");
        QDir::setCurrent(previous);
        return;
    }
    const qsizetype found = window.checkList->findings().size();
    window.RichTextBox1->setFocus();
    caretInFirstParagraph(window.RichTextBox1);
    PaintWatch editorPaints(window.RichTextBox1->viewport());

    std::vector<double> runTimes;
    const auto typing = [&](bool checking) {
        return [&, checking] {
            if (checking) {
                window.checkList->show();
            } else {
                window.checkList->hide();
                window.checkList->setFindings({}, false);
            }
            settle(300);
            // As after a save: the checks start, and the typing goes on while
            // they run on the worker and when their findings fill the list.
            const auto started = Clock::now();
            std::optional<Clock::time_point> listed;
            QMetaObject::Connection done;
            if (checking) {
                done = QObject::connect(window.pageChecks, &PageChecks::finished,
                                        [&] { listed = Clock::now(); });
                window.pageChecks->run(page);
            }
            const double key = typedToPaint(window.RichTextBox1, editorPaints);
            // The run's findings shown before the next round.
            if (checking && window.pageChecks->running())
                waitFor(window.pageChecks, &PageChecks::finished, 60000);
            if (checking) {
                QObject::disconnect(done);
                if (listed)
                    runTimes.push_back(
                        std::chrono::duration<double, std::milli>(*listed - started).count());
            }
            return key;
        };
    };
    const std::vector<double> m = rotate(settings().quick ? 3 : 7, {typing(true), typing(false)});
    printRow(timed(u"Typing with the page checks on: key to the editor's paint"_s,
                   u"UTF-8 page, %1, %2 findings listed, the checks running"_s.arg(
                       sizeLabel(MB), QString::number(found)),
                   m[0], u"the same with no checks"_s, m[1], 1.1));

    // How long the checks take while the typing goes on, against the same checks
    // called one after the other on the window's thread with nothing else to do.
    const QByteArray utf8 = text.toUtf8();
    std::vector<double> direct;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        checks::checkEncoding(utf8, window.RichTextBox1->Format(), false);
        checks::checkLinks(utf8, page);
        checks::checkMarkup(utf8);
        direct.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    printRow(timed(u"The checks of the page while typing: from their start to the list filled"_s,
                   u"UTF-8 page, %1"_s.arg(sizeLabel(MB)), bench::median(runTimes),
                   u"the three checks called in turn, nothing else running"_s,
                   bench::median(direct), 0));
    QDir::setCurrent(previous);
}

} // namespace bench
