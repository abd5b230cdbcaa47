#pragma once

#include <QAbstractButton>

namespace platform {

// The phone's on/off switch: a rounded track with a knob, 51 by 31 points whatever size it is given
// (the platform keeps its own size). A tap flips it and emits valueChanged; setOn from code flips it
// silently.
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int switchWidth = 51;
    static constexpr int switchHeight = 31;

    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    QSize sizeHint() const override { return {switchWidth, switchHeight}; }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
