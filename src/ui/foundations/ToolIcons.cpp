/*
 * Draws the toolbar icons with QPainter instead of loading image files. Each icon is drawn on a
 * 16-unit grid that the painter scales to the pixmap's size in pixels. icon() collects renderings
 * at 16, 24 and 32 pixels into one QIcon, so Qt can pick the size closest to the one it needs.
 * drawBox is the check box shape shared by the marking icons.
 */
#include "ui/foundations/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ToolIcons {

namespace {

const QColor kInk(0x1f, 0x4e, 0x79);
const QColor kAccent(0x0f, 0x8a, 0x6a);
const QColor kWarn(0xb0, 0x3a, 0x2e);

// Draws a rounded check box filling r. When checked, it adds a tick placed by fractions of r's
// width and height, so the box works at any size. For r = (0.5, 5.5, 5.5, 5.5) the tick starts at
// (0.5 + 1.1, 5.5 + 3.0) = (1.6, 8.5).
void drawBox(QPainter& p, const QRectF& r, bool checked, const QColor& tick) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 1.5, 1.5);
    if (!checked)
        return;
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
    path.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.25);
    // Round caps and joins keep the 2-unit tick from showing sharp corners once it is scaled up.
    p.setPen(QPen(tick, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without NoBrush, drawPath would fill the open tick path as if it were closed.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Renders one icon onto a square pixmap of size pixels. A kind with no case below yields a fully
// transparent pixmap.
QPixmap draw(Kind kind, int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap holds uninitialized data, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 16ths of the size. At size 24 the scale is 1.5, so a 1.2-unit
    // pen draws 1.8 pixels wide.
    p.scale(size / 16.0, size / 16.0);
    switch (kind) {
    case Kind::Letter: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0xfd, 0xf6, 0xe3));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        // The two lines from the top corners meet at (8, 9) and form the envelope's flap.
        p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
        break;
    }
    case Kind::Email: {
        p.setPen(QPen(kAccent, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
        QPainterPath path;
        path.arcMoveTo(QRectF(1.5, 1.5, 13, 13), 0);
        // The tail curves from the inner circle out to (14.5, 8), which is the ring's 0-degree
        // point. The 300-degree arcTo therefore starts exactly there and leaves a 60-degree gap.
        path.moveTo(10.5, 8);
        path.cubicTo(10.5, 12, 14.5, 12, 14.5, 8);
        path.arcTo(QRectF(1.5, 1.5, 13, 13), 0, 300);
        p.drawPath(path);
        break;
    }
    case Kind::Search: {
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(0xe8, 0xf1, 0xfa));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        // The handle uses a thicker, round-capped pen and starts at the lens edge.
        p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        break;
    }
    case Kind::Filter: {
        QPainterPath funnel;
        funnel.moveTo(1.5, 2.5);
        funnel.lineTo(14.5, 2.5);
        funnel.lineTo(9.5, 8.5);
        funnel.lineTo(9.5, 14);
        funnel.lineTo(6.5, 12.5);
        funnel.lineTo(6.5, 8.5);
        funnel.closeSubpath();
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0xcf, 0xe3, 0xf5));
        p.drawPath(funnel);
        break;
    }
    case Kind::MarkText: {
        p.setPen(QPen(kInk, 1.2));
        // Three text lines at y 4, 8 and 12 sit to the right of the small ticked box.
        for (int y : {4, 8, 12})
            p.drawLine(QPointF(7, y), QPointF(15, y));
        drawBox(p, QRectF(0.5, 5.5, 5.5, 5.5), true, kAccent);
        break;
    }
    case Kind::MarkAll:
    case Kind::UnmarkAll: {
        // Both kinds share the two overlapping boxes. The back box is drawn first so the front box
        // covers it.
        const bool marked = kind == Kind::MarkAll;
        drawBox(p, QRectF(4.5, 0.5, 10, 10), marked, marked ? kAccent : kWarn);
        drawBox(p, QRectF(1.5, 5.5, 10, 10), marked, marked ? kAccent : kWarn);
        // For UnmarkAll the boxes stay unticked, and a cross is drawn over the front box, from 4
        // to 9 inside its 1.5 to 11.5 span.
        if (!marked) {
            p.setPen(QPen(kWarn, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 8), QPointF(9, 13));
            p.drawLine(QPointF(9, 8), QPointF(4, 13));
        }
        break;
    }
    case Kind::First:
    case Kind::Last: {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        QPolygonF triangle;
        // First puts the bar on the left with the triangle pointing at it; Last mirrors this.
        if (kind == Kind::First) {
            p.drawRect(QRectF(2, 3, 2, 10));
            triangle << QPointF(14, 3) << QPointF(14, 13) << QPointF(5, 8);
        } else {
            p.drawRect(QRectF(12, 3, 2, 10));
            triangle << QPointF(2, 3) << QPointF(2, 13) << QPointF(11, 8);
        }
        p.drawPolygon(triangle);
        break;
    }
    }
    return pixmap;
}

} // namespace

// Renders the icon at three sizes instead of letting Qt scale a single pixmap.
QIcon icon(Kind kind) {
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(draw(kind, size));
    return result;
}

} // namespace ToolIcons
