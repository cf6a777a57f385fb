// The preview's navigation, the address history, the caption and the status text.
#include "components/browserview.h"
#include "files/pathrules.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QLabel>
#include <QTimer>

namespace {
const QString BusyCaption = QStringLiteral("作業中...");
}

Status form1::NavigateToAddress()
{
    if (m_suppressNavigate)
        return Status::success();
    // PollBusy and StopLoading stop this timer again.
    timTimer->start();
    return WebBrowser1->Navigate(Text1->Text());
}

void form1::FinishNavigation()
{
    setWindowTitle(WebBrowser1->LocationName());

    const QString address = WebBrowser1->LocationURL();
    int found = -1;
    // The address is removed and inserted again at the top, so each address is listed once, most
    // recent first.
    for (int i = 0; i < Text1->count(); ++i) {
        if (Text1->itemText(i) == address) {
            found = i;
            break;
        }
    }
    m_suppressNavigate = true;
    if (found >= 0)
        Text1->removeItem(found);
    Text1->insertItem(0, address);
    // Choosing the entry raises Text1's click again: NavigateToAddress returns at
    // once while m_suppressNavigate is set.
    Text1->setListIndex(0);
    m_suppressNavigate = false;

    // The shadow copy is reloaded from the file only when its text differs from the editor's.
    ResyncShadow();
}

void form1::FinishDownload()
{
    setWindowTitle(WebBrowser1->LocationName());
}

void form1::PollBusy()
{
    if (!WebBrowser1->Busy()) {
        timTimer->stop();
        setWindowTitle(WebBrowser1->LocationName());
    } else {
        setWindowTitle(BusyCaption);
    }
}

void form1::ShowStatusText(const QString &text)
{
    // The text is cleared while the browser's status bar is off.
    statusPanelText->setText(WebBrowser1->StatusBar() ? text : QString());
}

void form1::GoBack()
{
    WebBrowser1->GoBack();
}

void form1::GoForward()
{
    WebBrowser1->GoForward();
}

void form1::RefreshPage()
{
    WebBrowser1->Refresh();
}

void form1::GoHome()
{
    WebBrowser1->GoHome();
}

void form1::GoSearch()
{
    WebBrowser1->GoSearch();
}

void form1::StopLoading()
{
    timTimer->stop();
    WebBrowser1->Stop();
    setWindowTitle(WebBrowser1->LocationName());
}
