/*
 * Runs turn-by-turn guidance inside a screen. routeCalWithStartLat makes or reuses the driving
 * manager, the driving view and the shared synthesizer, then asks for a route.
 * onCalculateRouteSuccess hides the bar, attaches the view and starts GPS guidance, and
 * onSpeakPrompt speaks each prompt. onCloseButtonClicked, also reached by Escape, speaks the
 * farewell, stops guidance, hides the view and drops the manager. In KeepView mode a single-shot
 * timer then releases the speech engine; m_releaseWhenSilent carries a release deferred by a
 * still-playing farewell from the timer to onCompleted.
 */
#include "map/LMNaviGuidance.h"

#include <QEvent>
#include <QKeyEvent>

#include "map/LMDriveParts.h"
#include "platform/NavigationController.h"
#include "platform/ViewController.h"

const QString LMNaviGuidance::farewell = QStringLiteral("导航结束，感谢您的使用！");

namespace {

// The speech-service id of the application and the engine's time-out in milliseconds.
const QString kSpeechAppId = QStringLiteral("3d9e71b0");
const QString kSpeechTimeout = QStringLiteral("20000");

} // namespace

LMNaviGuidance::LMNaviGuidance(platform::ViewController* screen, Mode mode)
    : QObject(screen)
    , m_screen(screen)
    , m_mode(mode)
    , m_speechRelease(this)
{
    screen->installEventFilter(this);
    m_speechRelease.setSingleShot(true);
    m_speechRelease.setInterval(speechReleaseDelayMs);
    // When the delay ends while the farewell is still playing, the release waits for onCompleted;
    // otherwise the engine goes at once.
    connect(&m_speechRelease, &QTimer::timeout, this, [this] {
        if (m_synthesizer && m_synthesizer->isSpeaking())
            m_releaseWhenSilent = true;
        else
            releaseSpeechEngine();
    });
}

LMNaviGuidance::~LMNaviGuidance()
{
    // The screen is going: nothing more is said for it.
    if (m_synthesizer && m_synthesizer->delegate() == this) {
        m_synthesizer->stopSpeaking();
        m_synthesizer->setDelegate(nullptr);
    }
    if (m_naviDriveView && m_naviDriveView->delegate() == this)
        m_naviDriveView->setDelegate(nullptr);
    if (m_driveManager) {
        // The delegate is cleared before stopNavi, so nothing the stop reports can reach this
        // object while it is being destroyed.
        m_driveManager->setDelegate(nullptr);
        m_driveManager->stopNavi();
    }
}

bool LMNaviGuidance::eventFilter(QObject* watched, QEvent* event)
{
    // The bar sliding in or out resizes the screen; the driving view follows, so it always covers
    // the whole screen.
    if (event->type() == QEvent::Resize && watched == m_screen && m_naviDriveView)
        m_naviDriveView->setGeometry(m_screen->rect());
    // Escape, wherever in the screen the focus is, ends guidance as its 退出 does; the screen stays. It
    // reaches the screen on its way up from the focus, or from the window when nothing has the focus.
    if (event->type() == QEvent::KeyPress && watched == m_screen && m_guiding && m_naviDriveView &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        onCloseButtonClicked(m_naviDriveView);
        // Consumed here, so the Escape goes no further up once guidance is closed.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LMNaviGuidance::configureSpeechEngine()
{
    using platform::SpeechSynthesizer;
    SpeechSynthesizer::startUp(QStringLiteral("appid=%1,timeout=%2").arg(kSpeechAppId, kSpeechTimeout));
    SpeechSynthesizer::setLogFile(false);
    SpeechSynthesizer::setConsoleLog(false);
    const auto synthesizer = SpeechSynthesizer::shared();
    synthesizer->setParameter(QStringLiteral("speed"), QStringLiteral("50"));
    synthesizer->setParameter(QStringLiteral("volume"), QStringLiteral("50"));
    synthesizer->setParameter(QStringLiteral("voice_name"), QStringLiteral("xiaoyan"));
    synthesizer->setParameter(QStringLiteral("sample_rate"), QStringLiteral("8000"));
    synthesizer->setParameter(QStringLiteral("tts_audio_path"), QString());
}

void LMNaviGuidance::routeCalWithStartLat(float startLat, float startLon, float endLat, float endLon)
{
    if (!m_screen)
        return;
    // FreshEachTime lets go of the previous synthesizer and view, so fresh ones are made below;
    // KeepView reuses the view it already has.
    if (m_mode == Mode::FreshEachTime) {
        dropSynthesizer();
        LMDriveParts::releaseView(m_naviDriveView);
    }
    // A guidance started before the delayed release keeps the engine it speaks through.
    m_speechRelease.stop();
    m_releaseWhenSilent = false;

    // The close resets the manager, so every guidance gets a new manager in both modes.
    if (!m_driveManager) {
        m_driveManager = platform::DriveManager::create();
        m_driveManager->setDelegate(this);
    }
    if (!m_naviDriveView)
        m_naviDriveView = LMDriveParts::makeView(m_screen, this);
    if (!m_synthesizer) {
        m_synthesizer = platform::SpeechSynthesizer::shared();
        m_synthesizer->setDelegate(this);
    }
    m_driveManager->calculateDriveRoute({platform::NaviPoint::locationWithLatitude(startLat, startLon)},
                                        {platform::NaviPoint::locationWithLatitude(endLat, endLon)}, {}, 0);
}

void LMNaviGuidance::onCalculateRouteSuccess(platform::DriveManager* manager)
{
    // Only the current manager's success counts; a route with no view or no screen left starts
    // nothing.
    if (manager != m_driveManager.get() || !m_naviDriveView || !m_screen)
        return;
    // The bar is hidden first; the resize this causes is caught by the event filter, which keeps
    // the attached view over the full screen.
    setBarHidden(true);
    LMDriveParts::attach(*m_driveManager, m_naviDriveView, m_screen);
    m_driveManager->startGPSNavi();
    m_guiding = true;
}

void LMNaviGuidance::onSpeakPrompt(platform::DriveManager*, const QString& text)
{
    if (m_synthesizer)
        m_synthesizer->startSpeaking(text);
}

void LMNaviGuidance::onCloseButtonClicked(platform::DriveView*)
{
    if (m_synthesizer) {
        // The prompt still being spoken is cut off, and the farewell is heard in full.
        m_synthesizer->stopSpeaking();
        m_synthesizer->startSpeaking(farewell);
    }
    // Only KeepView releases the engine after a close; FreshEachTime drops its synthesizer when
    // the next guidance starts.
    if (m_mode == Mode::KeepView)
        m_speechRelease.start();
    if (m_driveManager)
        m_driveManager->stopNavi();
    m_guiding = false;
    setBarHidden(false);
    if (m_naviDriveView) {
        if (m_driveManager)
            m_driveManager->detachView(m_naviDriveView);
        m_naviDriveView->hide();
    }
    m_driveManager.reset();
}

void LMNaviGuidance::onCompleted(platform::SpeechSynthesizer* synthesizer, int)
{
    // Acts only on this guidance's synthesizer, and only once it is silent; a new guidance clears
    // m_releaseWhenSilent, so an old deferred release never ends a later one.
    if (m_releaseWhenSilent && synthesizer == m_synthesizer.get() && !synthesizer->isSpeaking())
        releaseSpeechEngine();
}

void LMNaviGuidance::stopSpeaking()
{
    // A pending delayed release is cancelled too, so no timer acts on the engine after the screen
    // is left.
    m_speechRelease.stop();
    m_releaseWhenSilent = false;
    if (m_synthesizer) {
        m_synthesizer->stopSpeaking();
        m_synthesizer->setDelegate(nullptr);
    }
}

void LMNaviGuidance::releaseNavigation()
{
    m_guiding = false;
    // The manager goes before the view, so it is detached from a view that still exists.
    LMDriveParts::releaseManager(m_driveManager, m_naviDriveView);
    LMDriveParts::releaseView(m_naviDriveView);
}

void LMNaviGuidance::releaseSpeechEngine()
{
    m_releaseWhenSilent = false;
    platform::SpeechSynthesizer::destroy();
    // The next guidance takes the shared synthesizer again rather than speak through a released one.
    dropSynthesizer();
}

void LMNaviGuidance::dropSynthesizer()
{
    if (m_synthesizer && m_synthesizer->delegate() == this)
        m_synthesizer->setDelegate(nullptr);
    m_synthesizer.reset();
}

void LMNaviGuidance::setBarHidden(bool hidden)
{
    // Only when the screen is still alive and inside a navigation controller; otherwise there is
    // no bar to change.
    if (platform::NavigationController* navigation = m_screen ? m_screen->navigationController() : nullptr)
        navigation->setNavigationBarHidden(hidden, true);
}
