#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace platform {

// The spinning busy indicator of the platform, in its three styles. Hidden while stopped unless told
// otherwise.
class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { White, WhiteLarge, Gray };

    explicit ActivityIndicatorView(Style style = Style::White, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    void startAnimating(); // nothing when already animating
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }

    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    QColor m_color;
    QTimer m_timer;
    int m_phase = 0;
    bool m_hidesWhenStopped = true;
};

} // namespace platform
