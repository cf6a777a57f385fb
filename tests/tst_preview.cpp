// The window with the real browser engine: the restored page, saving and
// updating, typed addresses, the history and the caption, as a user sees them.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "support/person.h"
#include "support/sandbox.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<form1> window;

    QString fileUrl(const QString &relative) const
    {
        return QUrl::fromLocalFile(sandbox->path(relative)).toString();
    }

    QStringList history() const
    {
        QStringList entries;
        for (int i = 0; i < window->Text1->count(); ++i)
            entries << window->Text1->itemText(i);
        return entries;
    }

    void clickToolbar(const QString &key)
    {
        for (QAction *action : window->tbToolBar->actions())
            if (action->data().toString() == key)
                person::clickToolButton(window->tbToolBar, action);
    }

private slots:
    void init()
    {
        sandbox = std::make_unique<Sandbox>();
        sandbox->write(u"site/a.html"_s, "<title>Page A</title><p id=p>a</p>\r\n");
        sandbox->write(u"site/b.html"_s, "<title>Page B</title><p>b</p>\r\n");
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        window = std::make_unique<form1>();
        window->endProgram = [] {};
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        window.reset();
        sandbox.reset();
    }

    void startShowsTheRecordedPage()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QCOMPARE(history(), QStringList{fileUrl(u"site/a.html"_s)});
        QCOMPARE(window->Text1->Text(), fileUrl(u"site/a.html"_s));
        QCOMPARE(window->CurrentFile, sandbox->path(u"site/a.html"_s));
        // The first completed navigation loads the stored page into the shadow copy.
        QCOMPARE(window->RichTextBox2->Text(), u"<title>Page A</title><p id=p>a</p>\r\n"_s);
        QVERIFY(!window->timTimer->isActive());
    }

    void saveAndUpdateWritesAndShowsThePage()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        window->RichTextBox1->replaceAll(u"<title>Page A2</title><p id=p>a2</p>\r\n"_s);
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        QCOMPARE(sandbox->read(u"site/a.html"_s),
                 QByteArray("<title>Page A2</title><p id=p>a2</p>\r\n"));
        QTRY_COMPARE(window->windowTitle(), u"Page A2"_s);
        QCOMPARE(history(), QStringList{fileUrl(u"site/a.html"_s)});
        QVERIFY(window->message().isEmpty());

        auto *browser = qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
        QVERIFY(browser);
        QVariant text;
        browser->view()->page()->runJavaScript(u"document.getElementById('p').textContent"_s,
                                               QWebEngineScript::ApplicationWorld,
                                               [&text](const QVariant &result) { text = result; });
        QTRY_COMPARE(text.toString(), u"a2"_s);
    }

    void typedAddressShowsBusyThenThePage()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QStringList captions;
        connect(window.get(), &QWidget::windowTitleChanged, this,
                [&captions](const QString &caption) { captions << caption; });
        person::click(window->Text1->lineEdit());
        person::press(Qt::Key_A, Qt::ControlModifier);
        person::type(sandbox->path(u"site/b.html"_s));
        person::press(Qt::Key_Return);
        QVERIFY(window->timTimer->isActive());
        QTRY_COMPARE(window->windowTitle(), u"Page B"_s);
        QTRY_VERIFY(!window->timTimer->isActive());
        QVERIFY2(captions.contains(u"作業中..."_s), qPrintable(captions.join(u'|')));
        QCOMPARE(history(), (QStringList{fileUrl(u"site/b.html"_s), fileUrl(u"site/a.html"_s)}));

        // Back returns to the first page, which moves to the top of the history.
        clickToolbar(u"Back"_s);
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QCOMPARE(history(), (QStringList{fileUrl(u"site/a.html"_s), fileUrl(u"site/b.html"_s)}));
    }

    void backWithNowhereToGoIsQuiet()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        window->setWindowTitle(u"x"_s);
        clickToolbar(u"Back"_s);
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QVERIFY(window->message().isEmpty());
        QTRY_VERIFY(!window->timTimer->isActive());
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
