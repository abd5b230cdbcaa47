/*
 * Runs step over an eased 0..1 progress, then done, and then deletes itself. It is parented to its
 * context, so it goes with it and done is not called. finish() is the single end path, reached
 * from the animation's finished signal and from complete(); m_finished makes any later entry a
 * no-op. The input-gate hold taken by holdInput() is released exactly once, in finish() or else in
 * the destructor.
 */
#include "platform/Transition.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include "platform/InputGate.h"

namespace platform {

QPointer<Transition> Transition::run(QObject* context, int durationMs, Step step, Done done)
{
    // Zero or negative durations allocate nothing; both callbacks run synchronously.
    if (durationMs <= 0) {
        if (step)
            step(1.0);
        if (done)
            done();
        return nullptr;
    }
    return new Transition(context, durationMs, std::move(step), std::move(done));
}

Transition::Transition(QObject* context, int durationMs, Step step, Done done)
    : QObject(context)
    , m_animation(new QVariantAnimation(this))
    , m_step(std::move(step))
    , m_done(std::move(done))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // After finish() neither stop() nor a late value may call step again, so step(1) stays the
        // last call.
        if (!m_finished && m_step)
            m_step(value.toReal());
    });
    connect(m_animation, &QVariantAnimation::finished, this, &Transition::finish);
    // step(0) comes before start(), so the first frame already shows the starting state.
    if (m_step)
        m_step(0.0);
    m_animation->start();
}

Transition::~Transition()
{
    if (m_holdsInput)
        InputGate::release();
}

void Transition::holdInput()
{
    // A second call does nothing, so there is one acquire for the one release.
    if (m_finished || m_holdsInput)
        return;
    m_holdsInput = true;
    InputGate::acquire();
}

void Transition::complete()
{
    if (m_finished)
        return;
    m_animation->stop();
    finish();
}

void Transition::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // The first click after the move acts, whatever done() starts next.
    if (m_holdsInput) {
        m_holdsInput = false;
        InputGate::release();
    }
    if (m_step)
        m_step(1.0);
    // The callbacks may start the next transition; this one is already out of the way.
    const Done done = std::move(m_done);
    deleteLater();
    if (done)
        done();
}

} // namespace platform
