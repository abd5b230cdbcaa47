#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;

namespace platform {

// One animated change of the platform views: step(t) runs for t from 0 to 1, then done(). A running
// transition can be completed at once, so that a new change never overlaps a half-finished one.
class Transition : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(qreal)>;
    using Done = std::function<void()>;

    // With a zero duration (animations off), step(1) and done() run before this returns and the
    // result is null. The transition dies with its context, without calling done().
    static QPointer<Transition> run(QObject* context, int durationMs, Step step, Done done);

    // Jumps to the end: step(1), then done(). Nothing when already finished.
    void complete();
    // This transition moves a screen, a sheet or an alert: the input gate stays closed until it ends.
    void holdInput();
    ~Transition() override;

private:
    Transition(QObject* context, int durationMs, Step step, Done done);
    void finish();

    QVariantAnimation* m_animation;
    Step m_step;
    Done m_done;
    bool m_finished = false;
    bool m_holdsInput = false;
};

} // namespace platform
