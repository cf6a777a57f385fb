/*
 * Converts between twips and pixels at the primary screen's logical resolution, and keeps each
 * control's place in twips as a dynamic property. The setters read the current place, change one
 * edge, store it and set the pixel geometry from it, so repeated edits never pile up rounding.
 */
#include "window/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace twips {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr char PlaceProperty[] = "twipsGeometry";

double dpiX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, 96 dots per inch is assumed, at which 15 twips make one pixel.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double dpiY()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void apply(QWidget *widget, const QRectF &place)
{
    widget->setProperty(PlaceProperty, place);
    // At 96 dpi, a place with left 100 and width 100 twips gets left 7 and right edge 13, so width
    // 6; a neighbour that starts at 200 twips also starts at pixel 13.
    const int left = toPixelsX(place.left());
    const int top = toPixelsY(place.top());
    // Right and bottom edges are rounded on their own, so that neighbours whose
    // edges meet in twips also meet in pixels.
    widget->setGeometry(left, top, toPixelsX(place.left() + place.width()) - left,
                        toPixelsY(place.top() + place.height()) - top);
}

} // namespace

int toPixelsX(double value)
{
    // lround rounds halves away from zero; 13335 twips at 96 dpi give 889 pixels.
    return int(std::lround(value * dpiX() / TwipsPerInch));
}

int toPixelsY(double value)
{
    return int(std::lround(value * dpiY() / TwipsPerInch));
}

double fromPixelsX(int pixels)
{
    return pixels * TwipsPerInch / dpiX();
}

double fromPixelsY(int pixels)
{
    return pixels * TwipsPerInch / dpiY();
}

QRectF geometry(const QWidget *widget)
{
    const QVariant place = widget->property(PlaceProperty);
    // A control never placed through these functions has no stored place, so its pixel geometry is
    // converted instead: 10 pixels at 96 dpi become 150 twips.
    if (place.isValid())
        return place.toRectF();
    const QRect pixels = widget->geometry();
    return QRectF(fromPixelsX(pixels.x()), fromPixelsY(pixels.y()), fromPixelsX(pixels.width()),
                  fromPixelsY(pixels.height()));
}

void setGeometry(QWidget *widget, const QRectF &place)
{
    apply(widget, place);
}

void setLeft(QWidget *widget, double left)
{
    QRectF place = geometry(widget);
    place.moveLeft(left);
    apply(widget, place);
}

Status setWidth(QWidget *widget, double width)
{
    if (width < 0)
        return Status::failure(QStringLiteral("幅が負になります: %1").arg(width));
    QRectF place = geometry(widget);
    place.setWidth(width);
    apply(widget, place);
    return Status::success();
}

Status setHeight(QWidget *widget, double height)
{
    if (height < 0)
        return Status::failure(QStringLiteral("高さが負になります: %1").arg(height));
    QRectF place = geometry(widget);
    place.setHeight(height);
    apply(widget, place);
    return Status::success();
}

} // namespace twips
