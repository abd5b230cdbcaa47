#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A ring that fills clockwise from its start angle: a track in one colour and the progress over it in
// another. Angles in degrees, 0 at three o'clock and growing clockwise (-90 is the top). Progress is
// held within [0, 1]: a fraction above a whole ring draws a whole ring.
class ProgressRingView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRingView(QWidget* parent = nullptr);

    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor& color);
    QColor progressColor() const { return m_progressColor; }
    void setProgressColor(const QColor& color);
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double degrees);
    double endAngle() const { return m_endAngle; }
    void setEndAngle(double degrees);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    double progress() const { return m_progress; }
    void setProgress(double progress); // NaN counts as 0

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_trackColor = Qt::lightGray;
    QColor m_progressColor = Qt::blue;
    double m_startAngle = -90;
    double m_endAngle = 270;
    double m_lineWidth = 5;
    double m_progress = 0;
};

} // namespace platform
