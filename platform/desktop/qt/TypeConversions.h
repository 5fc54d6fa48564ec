#pragma once
// The seam's plain types to and from Qt's.
#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

QPoint ToQPoint(Point p);
Point FromQPoint(QPoint p);
QRect ToQRect(const Rect& r);
Rect FromQRect(const QRect& r);
Qt::Edges ToQtEdges(Edges edges);
QImage ToQImage(const Image& image);
Image FromQImage(const QImage& image);

}  // namespace desktop::qt
