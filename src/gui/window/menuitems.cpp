/*
 * A fixed table of menu rows, handed out as a begin and end pointer pair so that every caller
 * walks the rows in the order they are shown.
 */
#include "window/menuitems.h"

#include "window/rowoperations.h"

namespace {

using rowoperation::run;

// The first four rows open Frame1 to Frame4 and run nothing, while the rest run an operation. 終了
// is the only row with a separator before it and the only one that does not clear the messages.
const MenuItem Items[] = {
    {&form1::M1_5, "M1_5", u"ファイル作成", true, false, {}, &form1::Frame1, nullptr},
    {&form1::M1_3, "M1_3", u"ファイル削除", true, false, {}, &form1::Frame2, nullptr},
    {&form1::M1_11, "M1_11", u"ファイル名変更", true, false, {}, &form1::Frame3, nullptr},
    {&form1::M1_12, "M1_12", u"文字列置換", true, false, Qt::CTRL | Qt::Key_H, &form1::Frame4,
     nullptr},
    {&form1::M1_1, "M1_1", u"終了", true, true, {}, nullptr, run<&form1::ExitProgram>, false},
    {&form1::M1_2, "M1_2", u"最新の情報に更新", false, false, {}, nullptr, run<&form1::RefreshAll>},
    {&form1::M1_6, "M1_6", u"コードのみ表示", false, false, {}, nullptr, run<&form1::ShowCodeOnly>},
    {&form1::M1_7, "M1_7", u"HTMLのみ表示", false, false, {}, nullptr, run<&form1::ShowHtmlOnly>},
    {&form1::M1_8, "M1_8", u"分割して表示", false, false, {}, nullptr, run<&form1::ShowSplit>},
};

} // namespace

const MenuItem *menuItemsBegin()
{
    return std::begin(Items);
}

const MenuItem *menuItemsEnd()
{
    return std::end(Items);
}
