#include <QtTest>

class Test_documentcodec : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(Test_documentcodec)
#include "tst_documentcodec.moc"
