// Input as a person gives it: mouse clicks at the place where a control shows
// its item, and keys to the widget that has the focus. Nothing here calls a
// handler, emits a signal or feeds an inner widget directly. A helper that can
// fail returns false after recording why: call it inside QVERIFY.
#pragma once

#include "support/check.h"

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
[[nodiscard]] inline bool clickToolButton(QToolBar *toolbar, QAction *action)
{
    QWidget *button = toolbar->widgetForAction(action);
    HELPER_CHECK(button);
    click(button);
    return true;
}

// A click on an item of the menu bar: a command of the bar itself, or an item of
// one of its menus (the menu opens under the first click).
[[nodiscard]] inline bool chooseMenuItem(QMenuBar *bar, QAction *item)
{
    QMenu *menu = nullptr;
    for (QAction *top : bar->actions()) {
        if (top == item)
            break;
        if (top->menu() && top->menu()->actions().contains(item))
            menu = top->menu();
    }
    if (!menu) {
        HELPER_CHECK(bar->actions().contains(item));
        click(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
        return true;
    }
    click(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    HELPER_TRY_CHECK(menu->isVisible());
    click(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    HELPER_TRY_CHECK(!menu->isVisible());
    return true;
}

// Opens a combo box's list with a click and clicks one of its entries.
[[nodiscard]] inline bool chooseFromList(QComboBox *combo, int row)
{
    // The list opens under a click on the arrow at the right end.
    click(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView *list = combo->view();
    HELPER_TRY_CHECK(list->isVisible());
    const QModelIndex index = list->model()->index(row, combo->modelColumn());
    // The pointer goes to the entry, which the list then highlights, and clicks.
    const QPoint at = rowPlace(list, index);
    QTest::mouseMove(list->viewport(), at);
    HELPER_TRY_CHECK(list->currentIndex() == index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    HELPER_TRY_CHECK(!list->isVisible());
    return true;
}

} // namespace person
