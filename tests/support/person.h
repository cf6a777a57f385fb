// Input as a person gives it: mouse clicks at the place where a control shows
// its item, and keys to the widget that has the focus. Nothing here calls a
// handler, emits a signal or feeds an inner widget directly.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

namespace person {

// The widget that has the keyboard focus now.
inline QWidget *focused()
{
    return QApplication::focusWidget();
}

// A click in the middle of a widget, or at a point of it.
inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {}, QPoint at = QPoint())
{
    QTest::mouseClick(widget, button, modifiers, at.isNull() ? widget->rect().center() : at);
}

// The place of a row of a list or a tree, in its viewport.
inline QPoint rowPlace(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    return view->visualRect(index).center();
}

inline void clickRow(QAbstractItemView *view, const QModelIndex &index,
                     Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(view->viewport(), button, modifiers, rowPlace(view, index));
}

inline void doubleClickRow(QAbstractItemView *view, const QModelIndex &index)
{
    // A double click is a click followed by the second press.
    const QPoint at = rowPlace(view, index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Keys typed to whatever has the focus. Text beyond ASCII comes the way an input
// method delivers it: committed as a whole.
inline void type(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        QTest::keyClicks(focused(), text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focused(), &commit);
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(focused(), key, modifiers);
}

// A click on a toolbar button.
inline void clickToolButton(QToolBar *toolbar, QAction *action)
{
    QWidget *button = toolbar->widgetForAction(action);
    QVERIFY(button);
    click(button);
}

// A click on an item of the menu bar: a command of the bar itself, or an item of
// one of its menus (the menu opens under the first click).
inline void chooseMenuItem(QMenuBar *bar, QAction *item)
{
    QMenu *menu = nullptr;
    for (QAction *top : bar->actions()) {
        if (top == item)
            break;
        if (top->menu() && top->menu()->actions().contains(item))
            menu = top->menu();
    }
    if (!menu) {
        click(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
        return;
    }
    click(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    click(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
}

// Opens a combo box's list with a click and clicks one of its entries.
inline void chooseFromList(QComboBox *combo, int row)
{
    // The list opens under a click on the arrow at the right end.
    click(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex index = list->model()->index(row, combo->modelColumn());
    // The pointer goes to the entry, which the list then highlights, and clicks.
    const QPoint at = rowPlace(list, index);
    QTest::mouseMove(list->viewport(), at);
    QTRY_COMPARE(list->currentIndex(), index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!list->isVisible());
}

} // namespace person
