/*
 * Keeps the toolbar's rows in one static array and hands out its bounds, so building the toolbar,
 * binding keys and routing clicks all walk the same rows in the same order. A row's routing key is
 * matched exactly against the key the click routing looks up, so "back" would not match "Back".
 */
#include "window/toolbarbuttons.h"

#include "window/rowoperations.h"

namespace {

using rowoperation::run;
using rowoperation::toggle;

// The image number indexes the toolbar's image list, not the row: 置換 is the tenth row but takes
// image 17. An empty key combination holds Qt::Key_unknown, which the key setup skips. Only Back,
// Forward and Refresh carry keys here; Stop gets Esc in the key setup instead, bound to the
// preview alone.
const ToolbarButton Buttons[] = {
    {"Back", u"戻る", u"戻る", 1, u"プレビューで前のページに戻ります", Qt::ALT | Qt::Key_Left,
     run<&form1::GoBack>, true},
    {"Forward", u"進む", u"進む", 2, u"プレビューで次のページに進みます", Qt::ALT | Qt::Key_Right,
     run<&form1::GoForward>},
    {"Stop", u"中止", u"中止", 3, u"ページの読み込みを中止します", {}, run<&form1::StopLoading>},
    {"Refresh", u"再表示", u"再表示", 4, u"プレビューのページを読み込み直します",
     QKeyCombination(Qt::Key_F5), run<&form1::RefreshPage>},
    {"Home",
     u"ホーム",
     u"ホーム",
     5,
     u"プレビューにホームページを表示します",
     {},
     run<&form1::GoHome>},
    {"Search",
     u"検索",
     u"検索",
     6,
     u"プレビューに検索のページを表示します",
     {},
     run<&form1::GoSearch>},
    {"file",
     u"新規作成",
     u"新規作成",
     7,
     u"ファイル作成のパネルを開くか閉じます",
     {},
     toggle<&form1::Frame1>,
     true},
    {"del",
     u"削除",
     u"削除",
     8,
     u"ファイル削除のパネルを開くか閉じます",
     {},
     toggle<&form1::Frame2>},
    {"rename",
     u"名前変更",
     u"名前変更",
     9,
     u"ファイル名変更のパネルを開くか閉じます",
     {},
     toggle<&form1::Frame3>},
    {"tikan",
     u"置換",
     u"置換",
     17,
     u"文字列置換のパネルを開くか閉じます",
     {},
     toggle<&form1::Frame4>},
    {"okiniiri",
     u"お気に入り",
     u"お気に入り編集",
     18,
     u"お気に入り編集のパネルを開くか閉じます",
     {},
     toggle<&form1::Frame5>},
    {"ref",
     u"全体更新",
     u"全体更新",
     11,
     u"一覧を最新の情報に更新し、記録した状態を読み込み直します",
     {},
     run<&form1::RefreshAll>,
     true},
    {"textonly",
     u"コード",
     u"コードのみ表示",
     12,
     u"エディタだけを表示します",
     {},
     run<&form1::ShowCodeOnly>},
    {"htmlonly",
     u"HTML",
     u"HTMLのみ表示",
     13,
     u"プレビューだけを表示します",
     {},
     run<&form1::ShowHtmlOnly>},
    {"separate",
     u"分割",
     u"分割して表示",
     14,
     u"エディタとプレビューを並べて表示します",
     {},
     run<&form1::ShowSplit>},
    {"exit", u"終了", u"終了", 16, u"Tolvane を終了します", {}, run<&form1::ExitProgram>, true},
};

} // namespace

const ToolbarButton *toolbarButtonsBegin()
{
    return std::begin(Buttons);
}

const ToolbarButton *toolbarButtonsEnd()
{
    return std::end(Buttons);
}
