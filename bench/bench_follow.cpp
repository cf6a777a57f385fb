// The measures of what follows by itself: the live preview after a key, the
// lists after files change on disk, and the watch on a page's many files.
#include "benchutil.h"
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "editing/livepreview.h"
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
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>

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

} // namespace

void livePreview()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    std::vector<qsizetype> sizes{50 * 1000, MB};
    for (const qsizetype size : sizes) {
        const QString page = work.filePath(u"page-%1.html"_s.arg(size));
        const QString text = htmlPage(size, u"UTF-8"_s);
        writeFile(page, text.toUtf8());
        writeFile(work.filePath(u"property.ini"_s),
                  record(work.path()) + record(work.path()) + record(page));
        form1 window;
        window.show();
        if (!waitFor(window.WebBrowser1, &BrowserView::NavigateComplete2, 120000)) {
            std::fprintf(stderr, "the restored page never finished loading\n");
            return;
        }
        window.liveToggle->trigger();
        waitFor(window.WebBrowser1, &BrowserView::LiveShown, 60000);
        window.RichTextBox1->setFocus();
        window.RichTextBox1->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);

        QWebEngineView bare;
        bare.resize(window.WebBrowser1->size());
        bare.show();
        bare.setHtml(text, QUrl::fromLocalFile(page));
        waitFor(&bare, &QWebEngineView::loadFinished, 60000);

        bool ok = true;
        const auto live = [&] {
            settle(200);
            const auto start = Clock::now();
            typeKey(window.RichTextBox1, u'x');
            ok = waitFor(window.WebBrowser1, &BrowserView::LiveShown, 60000) && ok;
            return msSince(start);
        };
        const auto direct = [&] {
            settle(200);
            const QString now = window.RichTextBox1->Text();
            const auto start = Clock::now();
            bare.setHtml(now, QUrl::fromLocalFile(page));
            ok = waitFor(&bare, &QWebEngineView::loadFinished, 60000) && ok;
            return msSince(start);
        };
        const std::vector<double> m = rotate(settings().quick ? 3 : 9, {live, direct});
        if (!ok)
            std::fprintf(stderr, "a live page timed out\n");
        Row row = timed(u"Live preview: key to the live page loaded, its place back"_s,
                        u"UTF-8 page, "_s + sizeLabel(size), m[0],
                        u"bare QWebEngineView setHtml() of the same text"_s, m[1], 1.3);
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

} // namespace bench
