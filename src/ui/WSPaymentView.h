#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Transition.h"
#include "platform/ViewController.h"
#include "ui/LMInputPass.h"
#include "ui/PlateAbView.h"
#include "ui/PlateNumberView.h"
#include "ui/PlateNumberViewDelegate.h"
#include "ui/WSPaymentPasswordViewDelegate.h"
#include "ui/WSPaymentViewDelegate.h"

class QKeyEvent;

// What the sheet shows; fixed for the sheet's life. There is no mode 2.
enum WSPaymentViewMode : unsigned {
    WSPaymentViewModeProvince = 0, // both plate keyboards, the province keys on screen
    WSPaymentViewModeLetters = 1,  // both plate keyboards, the letter and digit keys on screen
    WSPaymentViewModePassword = 3, // the six-digit payment-password panel
};

// The bottom input sheet: the two plate keyboards at the bottom of the host screen (modes 0 and 1) or
// the payment-password panel on the key window's overlay (mode 3). A screen makes one with
// initWithInfo, sets itself as delegate, shows it and dismisses it; every show builds fresh views.
// The password panel dims the window above it and shows the amount the screen set; the plate keyboards dim
// nothing. The password panel closes by dismiss, its close button or Escape; the plate keyboards also by a
// click on the screen beside them (and tell the delegate so), and while the host is in view the desktop
// keyboard's letters and digits type as their keys, whichever part of the window has the focus.
//
// Lifetime: the sheet is a child of its host screen and goes with it; a screen may also delete it
// (deleteLater) to drop it. Whatever the sheet put up goes when the sheet or the host goes; the panel
// on the overlay hides while the host screen is out of view (covered or closing) and returns with it.
// Delegates are held weakly.
class WSPaymentView : public QWidget, public PlateNumberViewDelegate, public WSPaymentPasswordViewDelegate
{
    Q_OBJECT
public:
    static constexpr int slideMs = 250;

    // A sheet that is not yet shown; nothing is built until show.
    static WSPaymentView* initWithInfo(WSPaymentViewMode mode, platform::ViewController* showVC, int btag);
    ~WSPaymentView() override;

    WSPaymentViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WSPaymentViewDelegate* delegate) { m_delegate = delegate; }

    // Slides in the keyboards or the password panel of the mode. Nothing while showing.
    void show();
    // Plate modes: true slides the letter and digit keys on screen, false the province keys. Each call
    // moves both keyboards by one screen width, whatever is on screen.
    void showOther(bool other);
    // Slides out and removes what show put up; harmless when not showing.
    void dismiss();

    // The password panel's "支付金额：…元" line, for the next show.
    void setAmountFen(qint64 fen);

    int buttonTag() const { return m_buttonTag; }
    // Also the tag of both keyboards, so that the next key is reported with it.
    void setButtonTag(int tag);
    // Plate modes: the cursor goes to that slot, and the province keys slide in when it is provinceTag's,
    // the letters and digits when it comes from there.
    void moveToSlot(int tag, int provinceTag);

    bool isShowing() const { return m_showing; }
    WSPaymentViewMode whetherSetPass() const { return m_mode; }
    platform::ViewController* showVC() const { return qobject_cast<platform::ViewController*>(m_showVC.data()); }
    PlateNumberView* plateNumberView() const { return m_plateNumberView; }
    PlateAbView* plateAbView() const { return m_plateAbView; }
    LMInputPass* paymentPasswordView() const { return m_paymentPasswordView; }

    // From the keyboards and the panel, forwarded to the delegate.
    void didTapButton(const QString& text, int tag) override;
    void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword) override;
    void didTappedbackButton(QAbstractButton* button) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WSPaymentView(WSPaymentViewMode mode, platform::ViewController* showVC, int btag);
    void showKeyboards();
    void showPasswordPanel();
    void finishTransition();
    void hostDestroyed();
    // The plate keyboards' desktop keys; true when the key was theirs.
    bool plateKey(const QKeyEvent* key);
    void closeKeyboards();

    WSPaymentViewMode m_mode;
    int m_buttonTag;
    bool m_showing = false;
    bool m_hostGone = false;
    WeakDelegate::Pointer<WSPaymentViewDelegate> m_delegate;
    // The host as a plain view: it is still watched while its screen part is being destroyed.
    QPointer<QWidget> m_showVC;
    QPointer<QWidget> m_keyWindow; // the host's window, watched for keys while the plate keyboards show
    QPointer<PlateNumberView> m_plateNumberView;
    QPointer<PlateAbView> m_plateAbView;
    QPointer<LMInputPass> m_paymentPasswordView;
    QPointer<QWidget> m_dim; // over the window, under the password panel
    QString m_amountText;
    QPointer<platform::Transition> m_transition;
};
