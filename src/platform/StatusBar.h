#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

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

private:
    void refresh();

    QLabel* m_time;
    ActivityIndicatorView* m_indicator;
    QTimer m_clock;
};

} // namespace platform
