#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

namespace platform {
class ActivityIndicatorView;
}

// The busy overlay shown while a request runs: a half-transparent black rounded box with a large
// white activity indicator (60 by 60, centred) and a white title line under it. The screens that use
// it add it to their view, set its title and start it; when the request ends they stop it and take it
// off the view.
class LMWaitActivityView : public QWidget
{
    Q_OBJECT
public:
    // The overlay for the frame (screens use 120 by 120 centred on their view).
    explicit LMWaitActivityView(const QRect& frame, QWidget* parent = nullptr);

    void setWaitTitle(const QString& title);
    QString waitTitle() const;

    void startWaitAnimation(); // nothing when already animating
    void stopWaitAnimation();  // nothing when not animating
    bool getWaitAnimation() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLabel> m_waitTitleLabel;
    QPointer<platform::ActivityIndicatorView> m_waitAcitivity;
};
