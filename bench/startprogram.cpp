// The program as src/gui/main.cpp starts it (the same steps, from window/programstart), for the
// cold-start and memory measures. It reads the settings files of its working folder like the
// program; a hook chosen when this file is compiled ends it at the moment measured:
//   TOLVANE_BENCH_EXIT_AT_NAVIGATION  when the restored page's first navigation has
//                                     completed (the window is shown by then);
//   TOLVANE_BENCH_EXIT_WHEN_SHOWN     as soon as the window, with the restored
//                                     document in the editor, has been painted;
//   TOLVANE_BENCH_EXIT_WHEN_PAGE_SHOWN kPageSettleMs after the restored page's first
//                                     navigation has completed: the page is shown
//                                     in the preview;
//   TOLVANE_BENCH_EXIT_WHEN_SETTLED   as soon as the first navigation has been
//                                     handled (the shadow copy resynchronised), with
//                                     a preview that completes every navigation at
//                                     once: the engine needs minutes for a 100 MB page,
//                                     and its memory is in processes of its own;
//   TOLVANE_BENCH_EXIT_AT_FIRST_KEY   as soon as a key, queued to the editor the moment
//                                     the window is shown, is in the editor's text
//                                     and painted: the restored page's source typable.
// It reads no command line and no environment of its own.
#include "components/browserview.h"
#include "instantbrowser.h"
#include "readyreport.h"
#include "window/form1.h"
#include "window/programstart.h"

#include "components/sourceeditor.h"
#include "firstkey.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    programstart::beforeApplication();
    QApplication app(argc, argv);
    programstart::nameApplication();
#if defined(TOLVANE_BENCH_EXIT_WHEN_SETTLED)
    form1 window(new InstantBrowser);
#else
    form1 window;
#endif
#if defined(TOLVANE_BENCH_EXIT_AT_NAVIGATION)
    QObject::connect(window.WebBrowser1, &BrowserView::NavigateComplete2, &window,
                     [] { reportReadyAndExit(); });
#elif defined(TOLVANE_BENCH_EXIT_WHEN_PAGE_SHOWN)
    QObject::connect(window.WebBrowser1, &BrowserView::NavigateComplete2, &window, [&window] {
        QTimer::singleShot(kPageSettleMs, &window, [] { reportReadyAndExit(); });
    });
#elif defined(TOLVANE_BENCH_EXIT_WHEN_SETTLED)
    // Connected after the window's own handler, so it runs once the shadow copy is
    // in step.
    QObject::connect(window.WebBrowser1, &BrowserView::NavigateComplete2, &window, [&window] {
        window.repaint();
        reportReadyAndExit();
    });
#elif defined(TOLVANE_BENCH_EXIT_AT_FIRST_KEY)
    QObject::connect(window.RichTextBox1, &QsciScintilla::textChanged, &window, [&window] {
        if (beginsWithFirstKey(window.RichTextBox1->utf8Text())) {
            window.RichTextBox1->viewport()->repaint();
            reportReadyAndExit();
        }
    });
#elif defined(TOLVANE_BENCH_EXIT_WHEN_SHOWN)
    QTimer::singleShot(0, &window, [&window] {
        window.repaint();
        reportReadyAndExit();
    });
#else
#error "choose the moment measured"
#endif
    window.show();
#if defined(TOLVANE_BENCH_EXIT_AT_FIRST_KEY)
    postFirstKey(window.RichTextBox1);
#endif
    return QApplication::exec();
}
