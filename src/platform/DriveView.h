#pragma once

#include <QWidget>

#include <memory>

#include "platform/DriveBackdrop.h"
#include "platform/DriveGuidance.h"
#include "platform/DriveRoute.h"

class QLabel;
class QPushButton;

namespace platform {

class DriveView;

// Held weakly.
class DriveViewDelegate
{
public:
    virtual ~DriveViewDelegate() = default;
    virtual void onCloseButtonClicked(DriveView* view) = 0;
};

// The full-screen driving view: the route with the car on it, and while guiding the next turn with
// its distance and the remaining distance and time. Show mode 1 follows the car, 2 shows the whole
// route; before guidance starts the whole route is shown. Its own controls are the close button
// (to the delegate) and the follow/overview switch. A driving manager feeds it once attached.
class DriveView : public QWidget
{
    Q_OBJECT
public:
    explicit DriveView(QWidget* parent = nullptr);
    ~DriveView() override;

    DriveViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DriveViewDelegate* delegate) { m_delegate = delegate; }

    int showMode() const { return m_showMode; }
    void setShowMode(int mode);
    bool showControls() const { return m_showControls; }
    void setShowControls(bool show);

    void setBackdrop(std::unique_ptr<DriveBackdrop> backdrop);

    // From the driving manager.
    void setRoute(const DriveRoute& route);
    void setGuidance(const DriveGuidanceState& state);
    const DriveRoute& route() const { return m_route; }
    const DriveGuidanceState& guidance() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    void updatePanel();
    void aim();

    DriveViewDelegate* m_delegate = nullptr;
    int m_showMode = 1;
    bool m_showControls = true;
    DriveRoute m_route;
    DriveGuidanceState m_state;
    std::unique_ptr<DriveBackdrop> m_backdrop;
    QWidget* m_panel = nullptr;
    QLabel* m_turnLabel = nullptr;
    QLabel* m_distanceLabel = nullptr;
    QLabel* m_roadLabel = nullptr;
    QLabel* m_remainingLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_modeButton = nullptr;
};

} // namespace platform
