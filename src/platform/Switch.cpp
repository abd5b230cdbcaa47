/*
 * Paints the on/off switch from QAbstractButton's checked state; the base class flips that state
 * on a click. The constructor forwards each clicked() as valueChanged, so setChecked from code
 * redraws the switch without emitting.
 */
#include "platform/Switch.h"

#include <QPainter>

namespace platform {

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(switchWidth, switchHeight);
    setCursor(Qt::PointingHandCursor);
    // Qt emits clicked only for user activation, not for setChecked, which keeps setOn silent.
    connect(this, &QAbstractButton::clicked, this, [this](bool on) { emit valueChanged(on); });
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x4c, 0xd9, 0x64));
    } else {
        painter.setPen(QPen(QColor(0xe5, 0xe5, 0xe5), 1.5));
        painter.setBrush(Qt::white);
    }
    painter.drawRoundedRect(track, radius, radius);
    // The knob leaves 1.5 px inside the track on each side: a 31 px widget gives a 30 px track and
    // a 27 px knob.
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - knob - 1.5 : track.left() + 1.5;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

} // namespace platform
