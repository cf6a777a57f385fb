// The checks of a page in the window, used as a person uses them: a page opened
// from the chooser is checked, F8 or ツール → ページの検査 opens the list under the
// editor's text, a click on a row puts the caret on its place, Esc closes it; a
// wrong declaration is told in the status bar with a button that mends it in
// one edit; saving checks again. The preview is a scripted stand-in.
#include "checks/checklist.h"
#include "checks/pagechecks.h"
#include "components/sourceeditor.h"
#include "editing/findbar.h"
#include "support/person.h"
#include "support/windowfixture.h"
#include "window/form1.h"

#include <QStringEncoder>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A page in UTF-8 that says it is Shift_JIS, with a missing page, an image named
// in the wrong case, a remote link, and misnested markup.
const QByteArray FaultyPage =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"Shift_JIS\"><title>検査</title></head>\n"
    "<body>\n"
    "<p><a href=\"missing.html\">ない</a> <img src=\"Pic.png\" alt=\"\"></p>\n"
    "<p><a href=\"https://example.com/\">外</a></p>\n"
    "<p><b><i>斜体</b></i></p>\n"
    "</body></html>\n";

} // namespace

class TestPageChecks : public QObject, WindowFixture {
    Q_OBJECT

    // The site with the faulty page open in the editor, its checks done.
    [[nodiscard]] bool openFaultyPage()
    {
        sandbox->write(u"site/page.html"_s, FaultyPage);
        sandbox->write(u"site/pic.png"_s, "not really a picture");
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s), QString());
        HELPER_CHECK(showWindow());
        HELPER_CHECK(doubleClickEntry(0));
        HELPER_TRY_CHECK(window->RichTextBox1->utf8Text() == QByteArrayView(FaultyPage));
        HELPER_TRY_CHECK(!window->pageChecks->running());
        return true;
    }

    QTreeWidget *rows() const { return window->checkList->rows(); }

    // The row whose text (in any column) holds part.
    QTreeWidgetItem *rowWith(const QString &part) const
    {
        for (int i = 0; i < rows()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = rows()->topLevelItem(i);
            for (int column = 0; column < item->columnCount(); ++column)
                if (item->text(column).contains(part))
                    return item;
        }
        return nullptr;
    }

    QString selectedText() const
    {
        return QString::fromUtf8(window->RichTextBox1->utf8SelText().toByteArray());
    }

    // A click on the row holding part, at its place in the list.
    [[nodiscard]] bool clickRowWith(const QString &part)
    {
        QTreeWidgetItem *item = rowWith(part);
        HELPER_CHECK2(item, qPrintable(part));
        person::clickRow(rows(), rows()->indexFromItem(item, 3));
        return true;
    }

private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    void theListShowsEachCheckAndLeadsToThePlace()
    {
        QVERIFY(openFaultyPage());
        QVERIFY(!window->checkList->isVisible());
        person::click(window->RichTextBox1->viewport());
        person::press(Qt::Key_F8);
        QTRY_VERIFY(window->checkList->isVisible());
        QVERIFY(rows()->hasFocus());
        QVERIFY(rowWith(u"文字コード"_s));
        QVERIFY(rowWith(u"missing.html"_s));
        QVERIFY2(rowWith(u"index.html"_s) == nullptr, "no such file is named");
        QVERIFY(rowWith(u"Pic.png"_s));
        QVERIFY(rowWith(u"https://example.com/"_s));
        QVERIFY(rowWith(u"マークアップ"_s));
        // The count, on the list and on the menu item.
        const QString count = window->checkList->countText();
        QVERIFY2(count.contains(u"件"_s) && !count.contains(u"確認中"_s), qPrintable(count));
        QVERIFY(window->checkAction->text().contains(count));

        // A click on a row: its place selected in the editor, which has the focus.
        QVERIFY(clickRowWith(u"missing.html"_s));
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        QCOMPARE(selectedText(), u"missing.html"_s);
        QCOMPARE(window->RichTextBox1->caretPosition(), long(FaultyPage.indexOf("missing.html")));
        QVERIFY(clickRowWith(u"Pic.png"_s));
        QCOMPARE(selectedText(), u"Pic.png"_s);

        // Enter on a row does the same; Esc closes the list.
        person::press(Qt::Key_F8);
        QTRY_VERIFY(rows()->hasFocus());
        person::press(Qt::Key_Home);
        person::press(Qt::Key_Down);
        QCOMPARE(rows()->indexOfTopLevelItem(rows()->currentItem()), 1);
        person::press(Qt::Key_Return);
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        QCOMPARE(window->RichTextBox1->caretPosition(),
                 long(window->checkList->findings().at(1).offset));
        person::press(Qt::Key_F8);
        QTRY_VERIFY(rows()->hasFocus());
        person::press(Qt::Key_Escape);
        QTRY_VERIFY(!window->checkList->isVisible());
        QVERIFY(window->RichTextBox1->hasFocus());
    }

    void theMenuItemOpensTheList()
    {
        QVERIFY(openFaultyPage());
        QVERIFY(chooseMenuItem(window->checkAction));
        QTRY_VERIFY(window->checkList->isVisible());
        QVERIFY(rows()->topLevelItemCount() > 0);
    }

    // Places follow the text typed before them since the checks ran.
    void placesFollowEdits()
    {
        QVERIFY(openFaultyPage());
        person::click(window->RichTextBox1->viewport());
        person::press(Qt::Key_Home, Qt::ControlModifier);
        person::type(u"<!-- 追記 -->\n"_s);
        // More keys than the list notes before it moves its places, and deletions.
        person::type(u"<!-- "_s + QString(300, u'a') + u" -->\n"_s);
        for (int i = 0; i < 10; ++i)
            person::press(Qt::Key_Backspace);
        person::press(Qt::Key_F8);
        QTRY_VERIFY(window->checkList->isVisible());
        QVERIFY(clickRowWith(u"missing.html"_s));
        QCOMPARE(selectedText(), u"missing.html"_s);
    }

    void aWrongDeclarationIsMendedInOneEdit()
    {
        QVERIFY(openFaultyPage());
        QVERIFY2(window->message().contains(u"Shift_JIS"_s), qPrintable(window->message()));
        QToolButton *mend = window->mendDeclarationButton;
        QVERIFY(mend->isVisible());
        person::click(mend);
        QString mended = QString::fromUtf8(FaultyPage);
        mended.replace(u"charset=\"Shift_JIS\""_s, u"charset=\"UTF-8\""_s);
        QCOMPARE(window->RichTextBox1->Text(), mended);
        QVERIFY(window->RichTextBox1->isModified());
        QVERIFY(!mend->isVisible());
        QVERIFY(!rowWith(u"文字コード"_s));
        // One edit: one undo takes it back.
        person::click(window->RichTextBox1->viewport());
        person::press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->RichTextBox1->Text(), QString::fromUtf8(FaultyPage));
        person::press(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(window->RichTextBox1->Text(), mended);

        // Saved, the page is checked again: the declaration is right now.
        person::press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!window->RichTextBox1->isModified());
        QTRY_VERIFY(!window->pageChecks->running());
        QVERIFY(!window->message().contains(u"Shift_JIS"_s));
        QVERIFY(!mend->isVisible());
        QVERIFY(!rowWith(u"文字コード"_s));
    }

    // A page that declares nothing is told in the list alone, which offers the
    // declaration.
    void anUndeclaredPageIsMendedFromTheList()
    {
        QStringEncoder sjis("Shift_JIS");
        const QString page =
            u"<html><head><title>宣言なし</title></head><body>本文</body></html>\n"_s;
        sandbox->write(u"site/page.html"_s, sjis.encode(page));
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s), QString());
        QVERIFY(showWindow());
        QVERIFY(doubleClickEntry(0));
        QTRY_COMPARE(window->RichTextBox1->Text(), page);
        QTRY_VERIFY(!window->pageChecks->running());
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        QVERIFY(!window->mendDeclarationButton->isVisible());

        person::click(window->RichTextBox1->viewport());
        person::press(Qt::Key_F8);
        QTRY_VERIFY(window->checkList->isVisible());
        QVERIFY(rowWith(u"宣言がありません"_s));
        QToolButton *mend = window->checkList->mendButton();
        QVERIFY(mend->isVisible());
        person::click(mend);
        QCOMPARE(window->RichTextBox1->Text(),
                 QString(page).replace(u"<head>"_s, u"<head>\n<meta charset=\"Shift_JIS\">"_s));
        QVERIFY(!mend->isVisible());
        QVERIFY(!rowWith(u"宣言がありません"_s));
    }

    void savingChecksAgain()
    {
        QVERIFY(openFaultyPage());
        QVERIFY(rowWith(u"missing.html"_s));
        sandbox->write(u"site/missing.html"_s, "<p>here now</p>\n");
        person::click(window->RichTextBox1->viewport());
        person::press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!window->pageChecks->running());
        QTRY_VERIFY(!rowWith(u"missing.html"_s));
        QVERIFY(rowWith(u"Pic.png"_s));
    }

    // The list and the find bar, both open, stack under the text.
    void theListAndTheFindBarStack()
    {
        QVERIFY(openFaultyPage());
        person::click(window->RichTextBox1->viewport());
        person::press(Qt::Key_F8);
        QTRY_VERIFY(window->checkList->isVisible());
        person::press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->isVisible());
        const QRect text = window->RichTextBox1->viewport()->geometry();
        const QRect list = window->checkList->geometry();
        const QRect find = window->findBar->geometry();
        QVERIFY(text.bottom() < list.top());
        QVERIFY(list.bottom() < find.top());
        QVERIFY(find.bottom() <= window->RichTextBox1->rect().bottom());
        // The find bar closed, the list moves down to the bottom edge.
        person::press(Qt::Key_Escape);
        QTRY_VERIFY(!window->findBar->isVisible());
        QTRY_COMPARE(window->checkList->geometry().bottom(), find.bottom());
        QCOMPARE(window->checkList->geometry().top(),
                 window->RichTextBox1->viewport()->geometry().bottom() + 1);
    }
};

QTEST_MAIN(TestPageChecks)
#include "tst_pagechecks.moc"
