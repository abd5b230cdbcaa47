#include "app/AppStyle.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A grey disc with a white cross, as phones show it at the end of a field.
QPixmap clearPicture(int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xb4, 0xb4, 0xb4));
    const qreal margin = side * 0.1;
    painter.drawEllipse(QRectF(margin, margin, side - 2 * margin, side - 2 * margin));
    painter.setPen(QPen(Qt::white, side * 0.09, Qt::SolidLine, Qt::RoundCap));
    const qreal a = side * 0.34;
    const qreal b = side - a;
    painter.drawLine(QPointF(a, a), QPointF(b, b));
    painter.drawLine(QPointF(a, b), QPointF(b, a));
    return picture;
}

} // namespace

AppStyle::AppStyle()
{
    for (const int side : {16, 32, 64})
        m_clear.addPixmap(clearPicture(side));
}

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_LineEditClearButton)
        return m_clear;
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
