#pragma once

#include <QColor>
#include <QFont>
#include <QTimer>
#include <QWidget>

namespace platform {

class ActivityIndicatorView;

// The phone's status strip along the top of the window: the time and the network activity
// indicator, drawn over the screens (transparent behind), hidden and styled as the app asks.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    ActivityIndicatorView* networkActivityIndicator() const { return m_indicator; }
    QString timeText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString m_timeText;
    QColor m_ink;
    QFont m_timeFont;
    ActivityIndicatorView* m_indicator;
    QTimer m_clock;
};

} // namespace platform
