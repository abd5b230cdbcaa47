#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "platform/DriveManager.h"
#include "platform/DriveView.h"
#include "platform/SpeechSynthesizer.h"

namespace platform {
class ViewController;
}

// Turn-by-turn guidance to a lot inside a screen (the nearby map, the lot detail): the driving manager,
// the full-screen driving view and the shared speech synthesizer, each made or taken on demand; a
// calculated route starts guidance over the screen, every prompt is spoken, and the view's close
// button ends it with a farewell. A failed route changes nothing.
//
// The two screens differ in how they keep things between guidances:
//  - FreshEachTime (the map): every guidance makes a new driving view and takes the shared
//    synthesizer anew.
//  - KeepView (the lot detail): the driving view is kept; the speech engine is released 1.0 s after
//    the close (once the farewell is over), and the next guidance takes the shared synthesizer again.
class LMNaviGuidance : public QObject,
                       public platform::DriveManagerDelegate,
                       public platform::DriveViewDelegate,
                       public platform::SpeechSynthesizerDelegate
{
    Q_OBJECT
public:
    enum class Mode { FreshEachTime, KeepView };
    static constexpr int speechReleaseDelayMs = 1000;
    static const QString farewell;

    // Lives as the screen's child.
    LMNaviGuidance(platform::ViewController* screen, Mode mode);
    ~LMNaviGuidance() override;

    // The speech engine's start-up and the shared synthesizer's parameters, applied when the map loads.
    static void configureSpeechEngine();

    // Guidance from the start to the end, both in single precision as the screens hold them.
    void routeCalWithStartLat(float startLat, float startLon, float endLat, float endLon);
    // Speaking stops and the synthesizer no longer reports to this guidance (leaving the screen).
    void stopSpeaking();
    // Guidance stopped, the manager and the driving view let go (leaving the screen).
    void releaseNavigation();

    platform::DriveManager* driveManager() const { return m_driveManager.get(); }
    platform::DriveView* naviDriveView() const { return m_naviDriveView; }
    std::shared_ptr<platform::SpeechSynthesizer> synthesizer() const { return m_synthesizer; }
    bool isGuiding() const { return m_guiding; }

    // Component callbacks.
    void onCalculateRouteSuccess(platform::DriveManager* manager) override;
    void onSpeakPrompt(platform::DriveManager* manager, const QString& text) override;
    void onCloseButtonClicked(platform::DriveView* view) override;
    void onCompleted(platform::SpeechSynthesizer* synthesizer, int error) override;

protected:
    // Keeps the driving view over the whole screen as the bar slides away or back; Escape while guiding closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropSynthesizer();
    void releaseSpeechEngine(); // once the farewell is over
    void setBarHidden(bool hidden);

    QPointer<platform::ViewController> m_screen;
    Mode m_mode;
    std::unique_ptr<platform::DriveManager> m_driveManager;
    QPointer<platform::DriveView> m_naviDriveView;
    std::shared_ptr<platform::SpeechSynthesizer> m_synthesizer;
    QTimer m_speechRelease; // a child: it dies with the screen
    bool m_releaseWhenSilent = false;
    bool m_guiding = false;
};
