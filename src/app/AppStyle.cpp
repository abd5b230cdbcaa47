#include "app/AppStyle.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include <algorithm>

namespace {

// A grey disc with a white cross, as phones show it at the end of a field.
void drawClear(QPainter& painter, const QRectF& rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    painter.save();
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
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
    painter.restore();
}

// Drawn at the size a field asks for, when it first asks: a start-up whose first screen shows no clear
// button draws none, and one that does draws the one size it shows.
class ClearIconEngine : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return QPixmap();
        const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(mode);
        if (const auto found = m_drawn.constFind(key); found != m_drawn.cend())
            return *found;
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            drawClear(painter, QRectF(QPointF(0, 0), size));
        }
        if (mode != QIcon::Normal && mode != QIcon::Active) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        m_drawn.insert(key, picture);
        return picture;
    }

    QIconEngine* clone() const override { return new ClearIconEngine; }

private:
    QHash<QString, QPixmap> m_drawn;
};

} // namespace

AppStyle::AppStyle()
    : m_clear(new ClearIconEngine)
{}

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_LineEditClearButton)
        return m_clear;
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
