/*
 * Draws the row-state marks. colourOf picks each state's colour, and drawMark paints a disc and a
 * white sign on a 16-unit grid scaled to the pixmap. rowStateIcon puts a 16 and a 32 pixel version
 * into one icon, so the view can take the size closest to the one it draws.
 */
#include "app/ui/rowstate.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QColor colourOf(RowState state)
{
    switch (state) {
    case RowState::Waiting:
        return QColor(0x80, 0x80, 0x80);
    case RowState::Converting:
        return QColor(0x1e, 0x6f, 0xd9);
    case RowState::Converted:
        return QColor(0x2e, 0x8b, 0x3a);
    case RowState::Damaged:
        return QColor(0x8e, 0x44, 0xad);
    case RowState::Failed:
        return QColor(0xc8, 0x28, 0x28);
    case RowState::Stopped:
        return QColor(0xd9, 0x8a, 0x1e);
    case RowState::None:
        break;
    }
    // None has no mark, so it gets an invalid colour; rowStateIcon returns before drawing for it.
    return {};
}

// A disc with a white sign inside, drawn on a 16 by 16 grid at any size:
// a hollow ring (waiting), a triangle (converting), a tick, an exclamation
// mark (converted with damaged pages), a cross, a square.
QPixmap drawMark(RowState state, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At side 32 the factor is 2, so the disc from 1 to 15 covers pixels 2 to 30.
    painter.scale(side / 16.0, side / 16.0);
    const QColor colour = colourOf(state);
    if (state == RowState::Waiting) {
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        // The ring returns here, before the filled disc below is drawn.
        return pixmap;
    }
    // The pen stays off for the triangle and the square, which are filled shapes; only the tick,
    // exclamation mark and cross are stroked with the sign pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    QPen sign(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (state) {
    case RowState::Converting: {
        painter.setBrush(Qt::white);
        QPainterPath triangle;
        triangle.moveTo(6, 4.5);
        triangle.lineTo(11.5, 8);
        triangle.lineTo(6, 11.5);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
    }
    case RowState::Converted:
        painter.setPen(sign);
        painter.drawPolyline(QPolygonF({ QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5) }));
        break;
    case RowState::Damaged:
        painter.setPen(sign);
        painter.drawLine(QPointF(8, 4.5), QPointF(8, 8.5));
        painter.drawPoint(QPointF(8, 11.5));
        break;
    case RowState::Failed:
        painter.setPen(sign);
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case RowState::Stopped:
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(5.5, 5.5, 5, 5));
        break;
    // These two are listed only so every enumerator is handled; neither has a sign drawn here.
    case RowState::None:
    case RowState::Waiting:
        break;
    }
    return pixmap;
}

} // namespace

QIcon rowStateIcon(RowState state)
{
    if (state == RowState::None)
        return {};
    QIcon icon;
    for (const int side : { 16, 32 })
        icon.addPixmap(drawMark(state, side));
    return icon;
}
