// Checks how well the pages of a folder map to their source, as the program
// maps them: each page is opened as the program opens it (its encoding read),
// shown in the preview, and for every element of its body
//   - the place its source begins holds a start tag of the element's name,
//   - the caret in that tag outlines the element itself, and
//   - a Ctrl+click's question at a point of the element (when one is not covered
//     by others) answers that place.
// Elements the browser made with no tag of their own (an implied <tbody>, <body>)
// are counted apart. Prints one line a page and the total.
//   tolvane_mapcheck FOLDER...
#include "benchutil.h"
#include "components/pagemap.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "editing/sourcelink.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QVariant pageScript(QWebEnginePage *page, const QString &script)
{
    QVariant answer;
    QEventLoop loop;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        answer = value;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return answer;
}

const QString CheckScript = uR"((() => {
  const map = window.__tolvaneMap;
  const found = [];
  for (const el of [document.body, ...document.body.querySelectorAll('*')]) {
    const start = map.startOf(el);
    if (start < 0) { found.push([el.localName, -1, -1, -1]); continue; }
    const outlined = map.outline(start + 1);
    let pointed = -2;
    el.scrollIntoView({block: 'center', inline: 'center'});
    search: for (const r of el.getClientRects()) {
      for (const [fx, fy] of [[.5, .5], [.1, .5], [.9, .5], [.5, .1], [.5, .9]]) {
        const x = r.left + r.width * fx, y = r.top + r.height * fy;
        if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;
        if (document.elementFromPoint(x, y) === el) {
          const at = map.at(x, y);
          pointed = at ? at.start : -1;
          break search;
        }
      }
    }
    found.push([el.localName, start, outlined && outlined !== 'stale' ? outlined.start : -1,
                pointed]);
  }
  return found;
})())"_s;

struct Count {
    int right = 0;
    int checked = 0;
    int implied = 0;
};

Count checkPage(const QString &path)
{
    Count count;
    QWidget window;
    auto *editor = new SourceEditor(&window);
    auto *browser = new WebEngineBrowser(&window);
    editor->setGeometry(0, 0, 600, 800);
    browser->setGeometry(600, 0, 800, 800);
    window.resize(1400, 800);
    SourceLink link(editor, browser, [] { return true; });
    if (const Status loaded = editor->LoadFile(path); !loaded) {
        std::printf("%s: not read: %s\n", qPrintable(path), qPrintable(loaded.reason()));
        return count;
    }
    window.show();
    browser->Navigate(path);
    if (!bench::waitFor(browser, &BrowserView::NavigateComplete2, 120000)) {
        std::printf("%s: never shown\n", qPrintable(path));
        return count;
    }
    PageMap *map = browser->pageMap();
    QTimer::singleShot(0, browser, [browser] { browser->OutlineSource(0); });
    if (!bench::waitFor(map, &PageMap::outlined, 120000)) {
        std::printf("%s: never mapped\n", qPrintable(path));
        return count;
    }
    const QByteArrayView text = editor->utf8Text();
    const QVariantList found = pageScript(map->view()->page(), CheckScript).toList();
    QStringList wrong;
    for (const QVariant &entry : found) {
        const QVariantList element = entry.toList();
        const QByteArray name = element.value(0).toString().toLatin1();
        const qsizetype start = element.value(1).toLongLong();
        if (start < 0) {
            ++count.implied;
            continue;
        }
        ++count.checked;
        const QByteArray tag =
            text.sliced(start, std::min<qsizetype>(name.size() + 1, text.size() - start))
                .toByteArray()
                .toLower();
        const bool named = tag == '<' + name.toLower();
        const bool outlinedBack = element.value(2).toLongLong() == start;
        const qsizetype pointed = element.value(3).toLongLong();
        if (named && outlinedBack && (pointed == -2 || pointed == start))
            ++count.right;
        else
            wrong << u"%1 at %2"_s.arg(QString::fromLatin1(name)).arg(start);
    }
    std::printf("%s: %d of %d elements map right (%d made by the browser with no tag)%s%s\n",
                qPrintable(QDir(path).dirName()), count.right, count.checked, count.implied,
                wrong.isEmpty() ? "" : "; wrong: ", qPrintable(wrong.mid(0, 8).join(u", "_s)));
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolvane_mapcheck FOLDER...\n");
        return 2;
    }
    Count total;
    int pages = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList files;
        QDirIterator it(QString::fromLocal8Bit(argv[i]), {u"*.html"_s, u"*.htm"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &file : std::as_const(files)) {
            const Count count = checkPage(file);
            total.right += count.right;
            total.checked += count.checked;
            total.implied += count.implied;
            ++pages;
        }
    }
    std::printf("Total: %d of %d elements map right in %d pages (%.1f%%); %d more were made by "
                "the browser with no tag of their own\n",
                total.right, total.checked, pages,
                total.checked ? 100.0 * total.right / total.checked : 0.0, total.implied);
    return 0;
}
