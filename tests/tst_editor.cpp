#include <QtTest>

class Test_editor : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(Test_editor)
#include "tst_editor.moc"
