/*
 * Holds the rows that describe the five action panels and the controls on them, and hands each
 * array out as a begin and end pointer pair. Each control row carries a make function,
 * instantiated from a form1 member pointer, that creates a widget of that member's type on the
 * given panel and stores it in the window. A button row also carries a run function built from a
 * form1 method by rowoperation::run. Callers walk the arrays in order, so a row's place in its
 * array is its place in every such walk.
 */
#include "window/actionpanels.h"

#include "window/rowoperations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>
#include <type_traits>

namespace {

using rowoperation::run;

// The control of the member's type, kept in the member (an element of an array
// member for a group of options).
template <auto Member> QWidget *make(form1 &window, QWidget *panel)
{
    using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(window.*Member)>>;
    // The widget type is the member's declared type with pointer and reference removed, so a
    // QLineEdit pointer member gets a new QLineEdit; constructing it with the panel as parent puts
    // it in that panel's Qt object tree, which deletes it with the panel.
    auto *widget = new Widget(panel);
    window.*Member = widget;
    return widget;
}

// Variant for array members such as a group of options: Index picks the element, so
// make<&form1::Option1, 1> makes and stores the second option.
template <auto Member, int Index> QWidget *make(form1 &window, QWidget *panel)
{
    using Widget =
        std::remove_pointer_t<std::remove_reference_t<decltype((window.*Member)[Index])>>;
    auto *widget = new Widget(panel);
    (window.*Member)[Index] = widget;
    return widget;
}

// Each row names the member that keeps the group box, its design name, caption and width in twips;
// the rename panel, at 3375, is 120 twips narrower than the other four at 3495.
const ActionPanel Panels[] = {
    {&form1::Frame1, "Frame1", u"ファイル作成モード", 3495},
    {&form1::Frame2, "Frame2", u"ファイル削除モード", 3495},
    {&form1::Frame3, "Frame3", u"ファイル名変更モード", 3375},
    {&form1::Frame4, "Frame4", u"文字列置換モード", 3495},
    {&form1::Frame5, "Frame5", u"お気に入り編集モード", 3495},
};

// A place is a QRectF of x, y, width and height in twips of the panel: Label5 at {120, 240, 855,
// 255} starts 120 twips from the left and 240 from the top, 855 wide and 255 high. A row marked
// namesNext must be followed directly by the field it names, because the label's buddy is taken as
// the next row. Rows with no description get no accessible name or description from the panel
// loop, and rows without run have it null.
const PanelControl Controls[] = {
    // The create panel: a new page, a copy of the editor's text, or a folder.
    {.panel = &form1::Frame1,
     .make = make<&form1::Label5>,
     .name = "Label5",
     .caption = u"ファイル名",
     .place = {120, 240, 855, 255},
     .namesNext = true},
    {.panel = &form1::Frame1,
     .make = make<&form1::Text5>,
     .name = "Text5",
     .caption = u"",
     .place = {960, 232, 2415, 270},
     .toolTip = u"拡張子は自動でつきます",
     .spokenName = u"ファイル名",
     .description = u"作成するファイルかフォルダの名前。拡張子は自動でつきます"},
    {.panel = &form1::Frame1,
     .make = make<&form1::Option1, 0>,
     .name = "Option1_0",
     .caption = u"ファイルを新規作成",
     .place = {120, 600, 1815, 255}},
    {.panel = &form1::Frame1,
     .make = make<&form1::Option1, 1>,
     .name = "Option1_1",
     .caption = u"現行ファイルを複製",
     .place = {120, 840, 1815, 255}},
    {.panel = &form1::Frame1,
     .make = make<&form1::Option1, 2>,
     .name = "Option1_2",
     .caption = u"フォルダを作成",
     .place = {120, 1080, 1815, 255}},
    {.panel = &form1::Frame1,
     .make = make<&form1::Command6>,
     .name = "Command6",
     .caption = u"作成",
     .place = {2040, 600, 1335, 735},
     .description = u"選んだ方法で、名前のファイルかフォルダを作成します",
     .run = run<&form1::CreateEntry>},

    // The delete panel.
    {.panel = &form1::Frame2,
     .make = make<&form1::Label2>,
     .name = "Label2",
     .caption = u"表示中のファイルを削除します。　　　　　　ゴミ箱に入らず直接削除されます。",
     .place = {120, 360, 3255, 495},
     .wraps = true},
    {.panel = &form1::Frame2,
     .make = make<&form1::Command3>,
     .name = "Command3",
     .caption = u"削除",
     .place = {720, 840, 1935, 495},
     .description = u"表示中のファイルを削除します。ゴミ箱に入らず直接削除されます",
     .run = run<&form1::DeleteSelectedFile>},

    // The rename panel.
    {.panel = &form1::Frame3,
     .make = make<&form1::Label3>,
     .name = "Label3",
     .caption = u"変更後ファイル名",
     .place = {120, 240, 1455, 255},
     .namesNext = true},
    {.panel = &form1::Frame3,
     .make = make<&form1::Text3>,
     .name = "Text3",
     .caption = u"Text3",
     .place = {120, 480, 3135, 270},
     .spokenName = u"変更後ファイル名",
     .description = u"選択中のファイルの新しい名前"},
    {.panel = &form1::Frame3,
     .make = make<&form1::Command4>,
     .name = "Command4",
     .caption = u"ファイル名変更",
     .place = {720, 840, 1935, 495},
     .description = u"選択中のファイルの名前を変更します",
     .run = run<&form1::RenameSelectedFile>},

    // The replace panel.
    {.panel = &form1::Frame4,
     .make = make<&form1::Label1>,
     .name = "Label1",
     .caption = u"検索する文字列",
     .place = {120, 310, 1335, 270},
     .namesNext = true},
    {.panel = &form1::Frame4,
     .make = make<&form1::Text2>,
     .name = "Text2",
     .caption = u"",
     .place = {1410, 300, 1935, 270},
     .spokenName = u"検索する文字列",
     .description = u"エディタの中で置き換えられる文字列"},
    {.panel = &form1::Frame4,
     .make = make<&form1::Label4>,
     .name = "Label4",
     .caption = u"置換する文字列",
     .place = {120, 610, 1335, 255},
     .namesNext = true},
    {.panel = &form1::Frame4,
     .make = make<&form1::Text4>,
     .name = "Text4",
     .caption = u"",
     .place = {1410, 600, 1935, 270},
     .spokenName = u"置換する文字列",
     .description = u"見つかった文字列の代わりに入る文字列"},
    {.panel = &form1::Frame4,
     .make = make<&form1::Command5>,
     .name = "Command5",
     .caption = u"置換",
     .place = {120, 960, 1215, 375},
     .description = u"検索する文字列をすべて置換する文字列に置き換えます",
     .run = run<&form1::ReplaceText>},
    {.panel = &form1::Frame4,
     .make = make<&form1::Check1>,
     .name = "Check1",
     .caption = u"選択範囲のみ置換",
     .place = {1440, 1020, 1815, 255}},

    // The favorites panel.
    {.panel = &form1::Frame5,
     .make = make<&form1::Label6>,
     .name = "Label6",
     .caption = u"名前",
     .place = {120, 240, 495, 255},
     .namesNext = true},
    {.panel = &form1::Frame5,
     .make = make<&form1::Text6>,
     .name = "Text6",
     .caption = u"",
     .place = {600, 232, 2775, 270},
     .toolTip = u"拡張子は自動でつきます",
     .spokenName = u"お気に入りの名前",
     .description = u"メニュー「お気に入りリスト」に表示される名前"},
    {.panel = &form1::Frame5,
     .make = make<&form1::Label7>,
     .name = "Label7",
     .caption = u"登録する場所",
     .place = {120, 600, 1215, 255},
     .namesNext = true},
    {.panel = &form1::Frame5,
     .make = make<&form1::Combo2>,
     .name = "Combo2",
     .caption = u"",
     .place = {1320, 600, 2055, 300},
     .spokenName = u"登録する場所",
     .description = u"お気に入りを登録する番号、1 から 5"},
    {.panel = &form1::Frame5,
     .make = make<&form1::Command7>,
     .name = "Command7",
     .caption = u"現在のページをお気に入りに追加",
     .place = {240, 960, 3015, 375},
     .description = u"選択中のページを、名前をつけて選んだ番号のお気に入りに登録します",
     .run = run<&form1::AddFavorite>},
};

} // namespace

// The pair brackets the whole Panels array; std::end points one past the fifth row, so loops stop
// at != end.
const ActionPanel *actionPanelsBegin()
{
    return std::begin(Panels);
}

const ActionPanel *actionPanelsEnd()
{
    return std::end(Panels);
}

// The accessibility loop reads row + 1 for a namesNext row, which stays inside this array because
// the last row, Command7, is not a label.
const PanelControl *panelControlsBegin()
{
    return std::begin(Controls);
}

const PanelControl *panelControlsEnd()
{
    return std::end(Controls);
}
