/*
 * Runs the resend countdown of an SMS-code button on a coarse QTimer. reloadCode is the single
 * tick: start calls it at once and the timer calls it after that, and it stops the timer itself
 * when the count runs out or the button is gone. The tick interval is one shared value, read when
 * start arms the timer.
 */
#include "ui/LMCodeCountdown.h"

#include <QPushButton>

namespace {

int g_tickInterval = 1000;

} // namespace

LMCodeCountdown::LMCodeCountdown(QPushButton* button, QObject* parent)
    : QObject(parent)
    , m_button(button)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LMCodeCountdown::reloadCode);
}

void LMCodeCountdown::setTickInterval(int ms)
{
    g_tickInterval = qMax(1, ms);
}

int LMCodeCountdown::tickInterval()
{
    return g_tickInterval;
}

QString LMCodeCountdown::countingTitle(int seconds)
{
    return QStringLiteral("%1秒后重新获取").arg(seconds);
}

QString LMCodeCountdown::againTitle()
{
    return QStringLiteral("重新获取验证码");
}

void LMCodeCountdown::prepare()
{
    m_timer.stop();
    if (m_button)
        m_button->setEnabled(false);
    m_timeOut = kSeconds;
}

void LMCodeCountdown::start()
{
    m_timer.start(g_tickInterval);
    reloadCode();
}

void LMCodeCountdown::cancel()
{
    m_timer.stop();
    if (m_button)
        m_button->setEnabled(true);
}

void LMCodeCountdown::reloadCode()
{
    if (!m_button) {
        m_timer.stop();
        return;
    }
    // The text is set before the decrement, so the tick that reaches 0 writes 1 and at once
    // replaces it with the again title; 1 is never painted.
    m_button->setText(countingTitle(m_timeOut));
    --m_timeOut;
    m_button->setEnabled(false);
    if (m_timeOut <= 0) {
        m_button->setText(againTitle());
        m_button->setEnabled(true);
        m_timer.stop();
    }
}
