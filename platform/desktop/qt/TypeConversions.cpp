/*
 * Converts the desktop layer's plain point, rectangle, edge-flag and image values to Qt's types
 * and back, field by field. Images travel as 32-bit ARGB pixels copied one row at a time.
 */
#include "platform/desktop/qt/TypeConversions.h"

#include <cstring>

namespace desktop::qt {

QPoint ToQPoint(Point p) { return QPoint(p.x, p.y); }
Point FromQPoint(QPoint p) { return Point{p.x(), p.y()}; }
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }
Rect FromQRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }

// Starts with no edges and adds each Qt edge whose desktop flag is set.
Qt::Edges ToQtEdges(Edges edges) {
    Qt::Edges e;
    if (edges & LeftEdge) e |= Qt::LeftEdge;
    if (edges & TopEdge) e |= Qt::TopEdge;
    if (edges & RightEdge) e |= Qt::RightEdge;
    if (edges & BottomEdge) e |= Qt::BottomEdge;
    return e;
}

QImage ToQImage(const Image& image) {
    // An empty image, or a buffer shorter than width*height (a 3x2 image with 5 pixels), gives a
    // null QImage rather than reading past the buffer.
    if (image.empty() || image.argb.size() < std::size_t(image.width) * std::size_t(image.height)) return QImage();
    QImage q(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(q.scanLine(y), image.argb.data() + std::size_t(y) * std::size_t(image.width),
                    std::size_t(image.width) * 4);
    return q;
}

Image FromQImage(const QImage& image) {
    Image out;
    if (image.isNull()) return out;
    // Converting first lets any source format be copied as 4 bytes per pixel.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    out.width = argb.width();
    out.height = argb.height();
    out.argb.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.argb.data() + std::size_t(y) * std::size_t(out.width), argb.constScanLine(y),
                    std::size_t(out.width) * 4);
    return out;
}

}  // namespace desktop::qt
