// What assistive tools see of the window: every control a person can use has a
// name, and the controls whose caption does not say what they do have a
// description, in Japanese like the interface. The window's accessibility tree is
// walked as a screen reader walks it, from the window down through every child.
#include "components/webenginebrowser.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

bool usedByAPerson(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The preview's nodes are made by the browser engine, whose code is built without
// run-time type information: the sanitizer's check of the type behind a virtual
// call cannot know them and would stop the walk at the first one. The calls on
// nodes of the tree are left out of that one check.
#define CALLS_ON_ENGINE_NODES __attribute__((no_sanitize("vptr")))

// Qt's tree offers a cell for every column of the model, also for the columns
// the view hides (the folder tree shows only the names). Nobody can see or reach
// those cells.
CALLS_ON_ENGINE_NODES bool inAHiddenColumn(QAccessibleInterface *node)
{
    QAccessibleTableCellInterface *cell = node->tableCellInterface();
    if (!cell)
        return false;
    QAccessibleInterface *table = cell->table();
    auto *tree = table ? qobject_cast<QTreeView *>(table->object()) : nullptr;
    return tree && tree->isColumnHidden(cell->columnIndex());
}

// Every node from the given one down, each with the way to it (roles and names),
// for the failure message.
CALLS_ON_ENGINE_NODES void walk(QAccessibleInterface *node, const QString &path,
                                QSet<QAccessible::Id> &seen,
                                QList<std::pair<QString, QAccessibleInterface *>> &out)
{
    if (!node || !node->isValid())
        return;
    const QAccessible::Id id = QAccessible::uniqueId(node);
    if (seen.contains(id))
        return;
    seen.insert(id);
    const QString here = path + u" / role 0x"_s + QString::number(node->role(), 16) + u" \""_s +
                         node->text(QAccessible::Name) + u'"';
    out.append({here, node});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), here, seen, out);
}

CALLS_ON_ENGINE_NODES QStringList controlsWithoutAName(QWidget *window)
{
    QList<std::pair<QString, QAccessibleInterface *>> nodes;
    QSet<QAccessible::Id> seen;
    walk(QAccessible::queryAccessibleInterface(window), QString(), seen, nodes);
    QStringList nameless;
    for (const auto &[path, node] : nodes) {
        if (usedByAPerson(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty() &&
            !inAHiddenColumn(node))
            nameless.append(path);
    }
    return nameless;
}

QString accessibleText(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(object);
    return node ? node->text(text) : QString();
}

// The names under which the entries of a menu or a list are read out.
QStringList spokenEntries(QObject *container)
{
    QStringList names;
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(container);
    for (int i = 0; node && i < node->childCount(); ++i)
        names.append(node->child(i)->text(QAccessible::Name));
    return names;
}

} // namespace

class TestAccessibility : public QObject, public WindowFixture {
    Q_OBJECT

    QWidget *toolbarButton(const QString &key) const
    {
        auto *action = window->tbToolBar->findChild<QAction *>(u"tbButton_"_s + key);
        return action ? window->tbToolBar->widgetForAction(action) : nullptr;
    }

    QWidget *control(const QString &name) const
    {
        if (name.startsWith(u"tb:"_s))
            return toolbarButton(name.mid(3));
        return window->findChild<QWidget *>(name);
    }

private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    void everyControlAPersonCanUseHasAName_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("realBrowser");
        // As created, every caption is the design's. The first start in an empty
        // folder empties the address box and gives the five favorites their
        // (empty) names; the real browser adds the engine's own nodes.
        QTest::newRow("as created") << false << false;
        QTest::newRow("first start") << true << false;
        QTest::newRow("first start, real browser") << true << true;
    }

    void everyControlAPersonCanUseHasAName()
    {
        QFETCH(bool, shown);
        QFETCH(bool, realBrowser);
        if (realBrowser) {
            sandbox->write(u"readme.html"_s, "<!DOCTYPE html><title>案内</title><h1>案内</h1>"
                                             "<p><a href=\"readme.html\">もう一度</a></p>");
            sandbox->writeState(u"0"_s, QString(), QString());
            window.reset();
            window = std::make_unique<form1>();
            window->endProgram = [] {};
        }
        if (shown) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        if (realBrowser) {
            auto *engine = qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
            QVERIFY(engine);
            QTRY_VERIFY_WITH_TIMEOUT(!engine->Busy(), 20000);
        }

        const QStringList nameless = controlsWithoutAName(window.get());
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
    }

    void controlsSayWhatTheyAreFor_data()
    {
        QTest::addColumn<QString>("control");
        const char *const controls[] = {
            "Drive1",      "Dir1",       "Combo1",       "Combo1_edit", "Combo1_list",
            "Command1",    "Text1",      "RichTextBox1", "WebBrowser1", "Text5",
            "Command6",    "Command3",   "Text3",        "Command4",    "Text2",
            "Text4",       "Command5",   "Text6",        "Combo2",      "Command7",
            "tb:Back",     "tb:Forward", "tb:Stop",      "tb:Refresh",  "tb:Home",
            "tb:Search",   "tb:file",    "tb:del",       "tb:rename",   "tb:tikan",
            "tb:okiniiri", "tb:ref",     "tb:textonly",  "tb:htmlonly", "tb:separate",
            "tb:exit",
        };
        for (const char *name : controls)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void controlsSayWhatTheyAreFor()
    {
        QFETCH(QString, control);
        QWidget *widget = this->control(control);
        QVERIFY(widget);
        // The name given to the control: on Linux a combo box reads out its current
        // text as its name, and the given name only when that text is empty.
        const QString name = widget->accessibleName();
        const QString description = accessibleText(widget, QAccessible::Description);
        QVERIFY2(!name.isEmpty(), "no name");
        QVERIFY2(!description.isEmpty(), "no description");
        QVERIFY2(description != name, qPrintable(description));
        QVERIFY2(isJapanese(description), qPrintable(description));
        // A caption in Latin letters ("HTML") is the name as the interface shows it.
        QVERIFY2(isJapanese(name) || name == widget->property("text").toString(), qPrintable(name));
    }

    void eachFieldIsLabelledByItsLabel_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("new entry's name") << u"Text5"_s << u"Label5"_s;
        QTest::newRow("new file name") << u"Text3"_s << u"Label3"_s;
        QTest::newRow("search text") << u"Text2"_s << u"Label1"_s;
        QTest::newRow("replacement") << u"Text4"_s << u"Label4"_s;
        QTest::newRow("favorite's name") << u"Text6"_s << u"Label6"_s;
        QTest::newRow("favorite's slot") << u"Combo2"_s << u"Label7"_s;
    }

    void eachFieldIsLabelledByItsLabel()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QAccessibleInterface *node =
            QAccessible::queryAccessibleInterface(window->findChild<QWidget *>(field));
        QVERIFY(node);
        QStringList labelledBy;
        for (const auto &[other, relation] : node->relations(QAccessible::Label))
            labelledBy.append(other->object()->objectName());
        // The panel's frame is a label of its fields too.
        QVERIFY2(labelledBy.contains(label), qPrintable(labelledBy.join(u", "_s)));
    }

    void aFavoriteSlotWithoutANameIsReadOutByItsNumber()
    {
        // Slot 1 has a name, the others none: their captions are empty, as the
        // favorites file says, and assistive tools read their numbers instead.
        QByteArray favorites;
        for (int slot = 0; slot < 5; ++slot) {
            const QString name = slot == 0 ? u"ニュース"_s : QString();
            favorites += Sandbox::record(name) + Sandbox::record(u"/a"_s) +
                         Sandbox::record(u"/a"_s) + Sandbox::record(u"/a/b.html"_s);
        }
        sandbox->write(u"favorite.ini"_s, favorites);
        sandbox->write(u"readme.html"_s, "<!DOCTYPE html><title>案内</title>");
        sandbox->writeState(u"0"_s, QString(), QString());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QCOMPARE(window->M2_[0]->text(), u"ニュース"_s);
        QCOMPARE(window->M2_[1]->text(), QString());
        const QStringList expected = {u"ニュース"_s, u"お気に入り 2（名前なし）"_s,
                                      u"お気に入り 3（名前なし）"_s, u"お気に入り 4（名前なし）"_s,
                                      u"お気に入り 5（名前なし）"_s};
        QCOMPARE(spokenEntries(window->M2), expected);
        QCOMPARE(spokenEntries(window->Combo2->view()), expected);

        // The person names slot 2 from the favorites panel; what is read out
        // follows the new name.
        QTest::mouseClick(toolbarButton(u"okiniiri"_s), Qt::LeftButton);
        QTRY_VERIFY(window->Frame5->isVisible());
        QVERIFY(person::chooseFromList(window->Combo2, 1));
        QCOMPARE(window->Combo2->currentIndex(), 1);
        QTest::mouseClick(window->Text6, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), u"Weather"_s);
        QTest::mouseClick(window->Command7, Qt::LeftButton);

        QCOMPARE(window->M2_[1]->text(), u"Weather"_s);
        QCOMPARE(spokenEntries(window->M2).value(1), u"Weather"_s);
        QCOMPARE(spokenEntries(window->Combo2->view()).value(1), u"Weather"_s);
        QCOMPARE(spokenEntries(window->M2).value(2), u"お気に入り 3（名前なし）"_s);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
