// What pages shown in the preview may do: they keep the browser engine's own
// restrictions (a local file reads nothing from a remote address), they find no
// bridge into the program, and addresses read from the settings files run no script.
#include "components/webenginebrowser.h"
#include "support/check.h"
#include "support/sandbox.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A web server on the loopback address that answers every request with the same
// text, readable from any origin by the rules of the web (CORS allows it).
class SecretServer : public QObject {
public:
    SecretServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                  "Access-Control-Allow-Origin: *\r\n"
                                  "Content-Length: 6\r\nConnection: close\r\n\r\nsecret");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return u"http://127.0.0.1:%1/secret"_s.arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    int m_requests = 0;
};

// A page that tries to read a remote address and names the outcome in its title.
QByteArray fetchingPage(const QString &address)
{
    return "<title>waiting</title><script>\n"
           "fetch('" +
           address.toUtf8() +
           "').then(r => r.text()).then(\n"
           "  t => { document.title = 'read:' + t; },\n"
           "  () => { document.title = 'blocked'; });\n"
           "</script>\n";
}

} // namespace

class Test_security : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<form1> window;

    QWebEnginePage *page() const
    {
        auto *browser = qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
        return browser ? browser->view()->page() : nullptr;
    }

    [[nodiscard]] bool showWindow()
    {
        window = std::make_unique<form1>();
        window->endProgram = [] {};
        window->show();
        HELPER_CHECK(page());
        return true;
    }

private slots:
    void init()
    {
        sandbox = std::make_unique<Sandbox>();
        sandbox->write(u"site/start.html"_s, "<title>Start</title><p>start</p>\r\n");
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/start.html"_s));
    }

    void cleanup()
    {
        window.reset();
        sandbox.reset();
    }

    // The preview's page keeps the engine's defaults for everything that opens a
    // page to the outside; local files never read remote addresses.
    void previewKeepsEngineDefaults_data()
    {
        QTest::addColumn<QWebEngineSettings::WebAttribute>("attribute");
        QTest::newRow("local content reads remote addresses")
            << QWebEngineSettings::LocalContentCanAccessRemoteUrls;
        QTest::newRow("local content reads local files")
            << QWebEngineSettings::LocalContentCanAccessFileUrls;
        QTest::newRow("insecure content in a secure page")
            << QWebEngineSettings::AllowRunningInsecureContent;
        QTest::newRow("geolocation on insecure origins")
            << QWebEngineSettings::AllowGeolocationOnInsecureOrigins;
        QTest::newRow("scripts use the clipboard")
            << QWebEngineSettings::JavascriptCanAccessClipboard;
        QTest::newRow("scripts paste") << QWebEngineSettings::JavascriptCanPaste;
        QTest::newRow("scripts activate windows")
            << QWebEngineSettings::AllowWindowActivationFromJavaScript;
        QTest::newRow("plugins") << QWebEngineSettings::PluginsEnabled;
        QTest::newRow("WebRTC on public interfaces only")
            << QWebEngineSettings::WebRTCPublicInterfacesOnly;
    }

    void previewKeepsEngineDefaults()
    {
        QFETCH(QWebEngineSettings::WebAttribute, attribute);
        QVERIFY(showWindow());
        QWebEngineProfile fresh;
        QCOMPARE(page()->settings()->testAttribute(attribute),
                 fresh.settings()->testAttribute(attribute));
        QVERIFY(!page()->settings()->testAttribute(
            QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    }

    // A local page shown in the preview cannot reach a web server, even one that lets
    // every origin read it; the same page with the restriction lifted can, which
    // shows that the server was there to be read.
    void localPageReadsNoRemoteAddress()
    {
        SecretServer server;
        QVERIFY(server.listen());
        sandbox->write(u"site/fetch.html"_s, fetchingPage(server.address()));
        const QString path = sandbox->path(u"site/fetch.html"_s);

        {
            QWebEnginePage unrestricted;
            unrestricted.settings()->setAttribute(
                QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
            unrestricted.load(QUrl::fromLocalFile(path));
            QTRY_COMPARE_WITH_TIMEOUT(unrestricted.title(), u"read:secret"_s, 30000);
        }
        const int requestsBefore = server.requests();

        QVERIFY(showWindow());
        QVERIFY(window->WebBrowser1->Navigate(path).ok());
        QTRY_COMPARE_WITH_TIMEOUT(page()->title(), u"blocked"_s, 30000);
        QCOMPARE(server.requests(), requestsBefore);
    }

    // No channel joins the page's scripts to the program, and none of the names a
    // channel would put into the page exist there.
    void pageScriptsFindNoBridge()
    {
        sandbox->write(u"site/bridge.html"_s,
                       "<title>waiting</title><script>\n"
                       "document.title = [typeof qt, typeof QWebChannel].join(',');\n"
                       "</script>\n");
        QVERIFY(showWindow());
        QCOMPARE(page()->webChannel(), nullptr);
        QVERIFY(window->WebBrowser1->Navigate(sandbox->path(u"site/bridge.html"_s)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(page()->title(), u"undefined,undefined"_s, 30000);
        QCOMPARE(page()->webChannel(), nullptr);
    }

    // A script address where property.ini names the document is not run in the
    // page shown: the preview refuses it, and the page keeps its own title.
    void recordedScriptAddressRunsNothing_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("javascript:") << u"javascript:document.title='pwned'"_s;
        QTest::newRow("JavaScript: after blanks") << u"  JavaScript:document.title='pwned'"_s;
        QTest::newRow("file:// then javascript:") << u"file://javascript:document.title='pwned'"_s;
    }

    void recordedScriptAddressRunsNothing()
    {
        QFETCH(QString, document);
        QVERIFY(showWindow());
        QTRY_COMPARE_WITH_TIMEOUT(page()->title(), u"Start"_s, 30000);
        QSignalSpy titles(page(), &QWebEnginePage::titleChanged);

        // Restoring reads the document path again and navigates to it.
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s), document);
        window->RestoreState();
        // A page loaded afterwards marks the point by which a script would have run.
        QVERIFY(window->WebBrowser1->Navigate(sandbox->path(u"site/start.html"_s)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!window->WebBrowser1->Busy(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page()->title(), u"Start"_s, 30000);
        for (const QList<QVariant> &title : std::as_const(titles))
            QVERIFY2(title.at(0).toString() != u"pwned"_s, qPrintable(document));
    }
};

QTEST_MAIN(Test_security)
#include "tst_security.moc"
