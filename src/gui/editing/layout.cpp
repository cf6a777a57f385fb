// View modes and the layout of the panes, in twips of the client area.
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

namespace {
// The bottom edge of the address box, which never moves.
double addressBoxBottom(const QWidget *addressBox)
{
    const QRectF place = twips::geometry(addressBox);
    return place.top() + place.height();
}
} // namespace

void form1::ShowSplit()
{
    m_viewMode = ViewSplit;
    WebBrowser1->setVisible(true);
    RichTextBox1->setVisible(true);
    LayoutPanes();
}

void form1::ShowHtmlOnly()
{
    m_viewMode = ViewHtmlOnly;
    WebBrowser1->setVisible(true);
    RichTextBox1->setVisible(false);
    LayoutPanes();
}

void form1::ShowCodeOnly()
{
    m_viewMode = ViewCodeOnly;
    WebBrowser1->setVisible(false);
    RichTextBox1->setVisible(true);
    LayoutPanes();
}

void form1::LayoutPanes()
{
    placePanes();
    writePlacement();
}

void form1::placePanes()
{
    // Every statement stands alone: a size below zero is refused by its control
    // and the rest of the pass still runs.
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    const double B = addressBoxBottom(Text1);

    switch (m_viewMode) {
    case ViewSplit:
        twips::setWidth(Text1, W - 100);
        twips::setWidth(RichTextBox1, W / 2 - 100);
        twips::setHeight(RichTextBox1, H - B - 400);
        twips::setWidth(WebBrowser1, W / 2 - 100);
        twips::setHeight(WebBrowser1, H - B - 400);
        twips::setLeft(WebBrowser1, W / 2 + 50);
        twips::setHeight(Dir1, 1140);
        twips::setLeft(Text1, 120);
        twips::setLeft(RichTextBox1, 120);
        break;
    case ViewHtmlOnly:
        twips::setLeft(WebBrowser1, twips::geometry(Text1).left());
        twips::setWidth(Text1, W - 100);
        twips::setWidth(WebBrowser1, W - 100);
        twips::setHeight(WebBrowser1, H - B - 400);
        break;
    case ViewCodeOnly:
        twips::setWidth(Text1, W - 100);
        twips::setWidth(RichTextBox1, W - 400);
        twips::setHeight(RichTextBox1, H - B - 400);
        break;
    default:
        break;
    }
}
