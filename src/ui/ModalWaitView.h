#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/LMWaitActivityView.h"

// The wait view that holds the screen while it shows: a clear cover over the whole host that takes
// every click, wheel turn and key, with the 120 by 120 busy overlay (alpha 0.8) at its centre. The
// cover and its overlay are made on first use and kept.
class ModalWaitView : public QWidget
{
    Q_OBJECT
public:
    explicit ModalWaitView(QWidget* host);

    // Covers the host, starts the animation and sets the title.
    void startWaiting(const QString& title);
    // Stops the animation and takes the cover off.
    void stopWaiting();
    bool isWaiting() const { return isVisible(); }
    LMWaitActivityView* waitView() const { return m_waitView; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<LMWaitActivityView> m_waitView;
};
