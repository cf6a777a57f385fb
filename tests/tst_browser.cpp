#include <QtTest>

class Test_browser : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(Test_browser)
#include "tst_browser.moc"
