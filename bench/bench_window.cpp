// The measures of the window's own operations: FollowFolder, and 保存・更新 with the
// real preview.
#include "benchutil.h"
#include "components/browserview.h"
#include "measures.h"
#include "nullbrowser.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <dirent.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Every name of the folder, decoded into a QStringList: the listing an application
// does when it wants the names as strings.
double listWithReaddir(const QString &path, qsizetype *count)
{
    // The clock starts before opendir, so opening the folder, reading every entry and decoding
    // each name all count toward the time.
    const auto start = Clock::now();
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    // When the folder cannot be opened this returns 0 ms and leaves *count as it was, so the
    // caller's count stays 0.
    if (!dir)
        return 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Skips exactly "." and ".."; names such as ".hidden" or "..x" are kept, matching the
        // Hidden and NoDotAndDotDot flags of the QDirIterator listing below.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    // Read before *count is stored, so only the listing itself is timed.
    const double ms = msSince(start);
    *count = names.size();
    return ms;
}

double listWithQDirIterator(const QString &path)
{
    const auto start = Clock::now();
    QStringList names;
    // Hidden and System are included so this lists the same set of names as the readdir version.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return msSince(start);
}

// One quoted line ending in CRLF, as each record of property.ini is written.
QByteArray record(const QString &text)
{
    return '"' + text.toUtf8() + "\"\r\n";
}

} // namespace

void followFolder()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The window is built while the temporary folder is the current directory; the previous
    // directory is put back once the window's scope has closed.
    QDir::setCurrent(work.path());
    {
        form1 window(new NullBrowser);
        window.show();
        settle(200);
        // Null when the tree's model is not a QFileSystemModel; then the wait for the background
        // load is skipped and only the settle pause follows setPath.
        auto *folders = qobject_cast<QFileSystemModel *>(window.Dir1->model());

        // counts.back() is the largest folder, and only its first row is given the 1.3 limit, e.g.
        // 10000 in quick mode and 100000 otherwise.
        std::vector<qsizetype> counts{1000, 10000};
        if (!settings().quick)
            counts.push_back(100000);
        for (const qsizetype pages : counts) {
            const QString folder = work.filePath(u"pages-%1"_s.arg(pages));
            if (!makeFolder(folder, pages)) {
                std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
                return;
            }
            // Opening the folder in the tree lists it once (FollowFolder runs) and starts
            // the tree's own reading of it in the background; that is let finish first.
            window.Dir1->setPath(folder);
            if (folders)
                waitFor(folders, &QFileSystemModel::directoryLoaded, 30000);
            settle(500);

            // Filled by each readdir run, so the row's file count is the readdir count of this
            // folder.
            qsizetype listed = 0;
            const auto follow = [&] {
                const auto start = Clock::now();
                window.FollowFolder();
                // repaint paints Combo1 at once, so the painting falls inside the measured time.
                window.Combo1->repaint();
                return msSince(start);
            };
            const auto readdirList = [&] { return listWithReaddir(folder, &listed); };
            const auto iteratorList = [&] { return listWithQDirIterator(folder); };
            // m holds one value per lambda, indexed in the order they are passed: FollowFolder,
            // readdir, QDirIterator.
            const std::vector<double> m =
                rotate(settings().quick ? 5 : 11, {follow, readdirList, iteratorList});
            const QString label =
                countLabel(pages) + u" pages among "_s + countLabel(listed) + u" files"_s;
            printRow(timed(u"FollowFolder (list, filter, sort, fill Combo1, repainted)"_s, label,
                           m[0], u"readdir of all names, each decoded into a QStringList"_s, m[1],
                           pages == counts.back() ? 1.3 : 0));
            printRow(timed(u"FollowFolder"_s, label, m[0],
                           u"QDirIterator of all names into a QStringList"_s, m[2]));
        }
    }
    QDir::setCurrent(previous);
}

void saveAndUpdate()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    // A quarter of MB in quick mode, a full MB otherwise.
    const qsizetype size = settings().quick ? MB / 4 : MB;
    const QString page = work.filePath(u"page.html"_s);
    writeFile(page, htmlPage(size, u"UTF-8"_s).toUtf8());
    // The folder twice, then the page: the same records prepareWorkFolder writes for the process
    // measures, so the window restores this page on start.
    writeFile(work.filePath(u"property.ini"_s),
              record(work.path()) + record(work.path()) + record(page));
    {
        form1 window;
        window.show();
        if (!waitFor(window.WebBrowser1, &BrowserView::NavigateComplete2, 120000)) {
            std::fprintf(stderr, "the restored page never finished loading\n");
            return;
        }
        QWebEngineView bare;
        // Same size as the window's preview, so both views lay out and paint the same area.
        bare.resize(window.WebBrowser1->size());
        bare.show();
        bare.load(QUrl::fromLocalFile(page));
        if (!waitFor(&bare, &QWebEngineView::loadFinished, 120000)) {
            std::fprintf(stderr, "the bare view never finished loading\n");
            return;
        }
        settle(500);

        bool ok = true;
        const auto update = [&] {
            // The pause comes before the clock starts, so work left over from the previous load is
            // not timed.
            settle(300);
            const auto start = Clock::now();
            window.Command1->click();
            // The wait runs before the && so it happens every round; once any wait fails, ok stays
            // false.
            ok = waitFor(window.WebBrowser1, &BrowserView::NavigateComplete2, 60000) && ok;
            return msSince(start);
        };
        const auto reload = [&] {
            settle(300);
            const auto start = Clock::now();
            bare.reload();
            ok = waitFor(&bare, &QWebEngineView::loadFinished, 60000) && ok;
            return msSince(start);
        };
        const std::vector<double> m = rotate(settings().quick ? 5 : 15, {update, reload});
        // A timeout is reported but the row is still printed.
        if (!ok)
            std::fprintf(stderr, "a load timed out\n");
        printRow(timed(u"保存・更新 (save, then the preview's navigation complete)"_s,
                       u"UTF-8 page, "_s + sizeLabel(QFile(page).size()), m[0],
                       u"bare QWebEngineView reload() of the same page"_s, m[1], 1.2));
    }
    QDir::setCurrent(previous);
}

} // namespace bench
