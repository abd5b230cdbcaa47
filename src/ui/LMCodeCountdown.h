#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

// The resend countdown of an SMS-code button, shared by the login, registration and password-reset
// screens. A code request first disables the button and arms the countdown (prepare); when the server
// has sent the code, start() ticks at once and then once a tick interval: the button reads
// "%d秒后重新获取" from 30 down to 2, then "重新获取验证码" and works again. A failed request gives the
// button back at once (cancel). The countdown lives with its screen and runs on while it is hidden.
class LMCodeCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeconds = 30;

    explicit LMCodeCountdown(QPushButton* button, QObject* parent = nullptr);

    // One second in the app; tests shorten or lengthen it (it applies to countdowns started later).
    static void setTickInterval(int ms);
    static int tickInterval();

    void prepare();    // the button is disabled, the count set to 30, nothing runs yet
    void start();      // the first tick now, the rest on the timer
    void cancel();     // the button works again; no countdown
    void reloadCode(); // one tick

    bool isActive() const { return m_timer.isActive(); }
    int timeOut() const { return m_timeOut; }

    static QString countingTitle(int seconds); // "%d秒后重新获取"
    static QString againTitle();               // "重新获取验证码"

private:
    QPointer<QPushButton> m_button;
    QTimer m_timer;
    int m_timeOut = kSeconds;
};
