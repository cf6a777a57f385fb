// Twips: the unit of every place and size in the window (1440 to the inch).
//
// Each control keeps the place last given to it in twips, so a place reads back
// exactly as it was set; the widget itself gets the nearest whole pixels at the
// screen's logical resolution. This is the one place where twips become pixels.
#pragma once

#include "common/status.h"

#include <QRectF>

class QWidget;

namespace twips {

int toPixelsX(double value);
int toPixelsY(double value);
double fromPixelsX(int pixels);
double fromPixelsY(int pixels);

// The place of a control in twips, relative to its parent's client area.
QRectF geometry(const QWidget *widget);
void setGeometry(QWidget *widget, const QRectF &place);

// Single edges, as the layout changes them. A negative width or height is
// refused and leaves the control as it was.
void setLeft(QWidget *widget, double left);
Status setWidth(QWidget *widget, double width);
Status setHeight(QWidget *widget, double height);

} // namespace twips
