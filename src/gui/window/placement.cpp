// Where the window is and how large: its first placement, the placement the
// settings record (DATA.ini) read and applied, and written back as the window
// is laid out, side by side.
#include "settings/settingsfiles.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The client area in the normal state.
constexpr double DesignClientWidth = 13335;
constexpr double DesignClientHeight = 9165;

} // namespace

void form1::placeWindow()
{
    // The normal state's client area is 13335 by 9165 twips, centred on the screen; the
    // window starts maximized.
    const QSize client(twips::toPixelsX(DesignClientWidth), twips::toPixelsY(DesignClientHeight));
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    setWindowState(Qt::WindowMaximized);
    dockBars();
    // The window's smallest size follows from its client area's, now that the
    // menu bar is in place.
    layout()->activate();
}

void form1::placeAsShown()
{
    // The restored page starts loading before the window system has given the
    // maximized window its size. The panes are placed at the width they will be
    // shown with, so that the preview lays the page out once: a page laid out
    // again at another width keeps the engine's memory of the first layout.
    const QScreen *shownOn = screen();
    if (!shownOn || !(windowState() & Qt::WindowMaximized))
        return;
    const QSize available = shownOn->availableGeometry().size();
    m_client->resize(available.width(), available.height() - menuBar()->sizeHint().height());
    dockBars();
    placePanes();
}

bool form1::readPlacement()
{
    settings::Placement placement{m_savedState, m_savedHeight, m_savedWidth};
    if (!settings::readPlacementFile(settings::pathInCurrentDirectory(settings::PlacementFileName),
                                     &placement))
        return false;
    m_savedState = placement.state;
    m_savedHeight = placement.height;
    m_savedWidth = placement.width;
    return true;
}

void form1::applyPlacement()
{
    // A state the window does not have is refused; so is a size while the
    // window is maximized or minimized.
    if (m_savedState < 0 || m_savedState > 2)
        return;
    setWindowState(windowStateFromRecord(m_savedState));
    if (m_savedState != 0)
        return;
    const QSize outer = shownOuterSize(m_savedWidth, m_savedHeight);
    const QSize frame = frameGeometry().size() - size();
    resize(outer.width() - frame.width(), height());
    resize(width(), outer.height() - frame.height());
    if (!isVisible())
        m_pendingOuter = outer;
}

QSize form1::shownOuterSize(qint32 widthTwips, qint32 heightTwips) const
{
    // A stored size is brought within what the window can be: no smaller than its
    // minimum, no larger than the desktop it is shown on (a damaged DATA.ini must
    // neither hide the window nor make it giant).
    const QSize frame = frameGeometry().size() - size();
    const QSize smallest = minimumSize() + frame;
    QSize largest = smallest;
    if (const QScreen *shownOn = screen())
        largest = largest.expandedTo(shownOn->availableVirtualSize());
    const auto pixels = [](qint32 value, int (*convert)(double)) {
        return convert(std::clamp(double(value), 0.0, 1e7));
    };
    return QSize(
        std::clamp(pixels(widthTwips, twips::toPixelsX), smallest.width(), largest.width()),
        std::clamp(pixels(heightTwips, twips::toPixelsY), smallest.height(), largest.height()));
}

void form1::fitPendingPlacement()
{
    if (!m_pendingOuter.isValid() || windowState() != Qt::WindowNoState)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return; // no frame yet, or none at all
    const QSize inner = m_pendingOuter - frame;
    m_pendingOuter = QSize();
    resize(inner);
}

Qt::WindowStates form1::windowStateFromRecord(qint16 state) const
{
    switch (state) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

qint16 form1::windowStateRecord() const
{
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void form1::writePlacement()
{
    // An unwritable current directory is skipped without a word.
    m_settingsPath = settings::pathInCurrentDirectory(settings::PlacementFileName);
    const QRect outer = frameGeometry();
    settings::writePlacementFile(m_settingsPath, windowStateRecord(),
                                 std::lround(twips::fromPixelsY(outer.height())),
                                 std::lround(twips::fromPixelsX(outer.width())));
}
