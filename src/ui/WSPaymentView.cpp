#include "ui/WSPaymentView.h"

#include <QEvent>
#include <QKeyEvent>

#include "platform/Animation.h"
#include "platform/Transition.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/Money.h"
#include "ui/LMInputPass.h"
#include "ui/PlateAbView.h"
#include "ui/PlateNumberView.h"

namespace {

constexpr int kPanelTop = 200; // the password panel covers the screen from here down

// Without the focus the hidden field cannot take digits; nor may the focus wander to another field of
// the window when the panel hides (the number pad goes down with the panel).
void releaseFocus(QWidget* panel)
{
    if (QWidget* focused = panel->focusWidget())
        focused->clearFocus();
}

// Views of a showing are dropped later: the tap that closes the sheet may come from inside them.
void drop(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    view->deleteLater();
}

} // namespace

WSPaymentView* WSPaymentView::initWithInfo(WSPaymentViewMode mode, platform::ViewController* showVC, int btag)
{
    return new WSPaymentView(mode, showVC, btag);
}

WSPaymentView::WSPaymentView(WSPaymentViewMode mode, platform::ViewController* showVC, int btag)
    : QWidget(showVC)
    , m_mode(mode)
    , m_buttonTag(btag)
    , m_showVC(showVC)
{
    setObjectName(QStringLiteral("WSPaymentView"));
    QWidget::hide();
    if (showVC) {
        showVC->installEventFilter(this);
        connect(showVC, &QObject::destroyed, this, &WSPaymentView::hostDestroyed);
    }
}

WSPaymentView::~WSPaymentView()
{
    if (m_paymentPasswordView)
        releaseFocus(m_paymentPasswordView);
    drop(m_paymentPasswordView);
    drop(m_dim);
    // The keyboards lie in the host's view; a host that is going takes them along itself.
    if (!m_hostGone) {
        drop(m_plateNumberView);
        drop(m_plateAbView);
    }
}

void WSPaymentView::hostDestroyed()
{
    m_hostGone = true;
    m_showing = false;
    if (m_paymentPasswordView)
        releaseFocus(m_paymentPasswordView);
    drop(m_paymentPasswordView);
    drop(m_dim);
}

void WSPaymentView::setAmountFen(qint64 fen)
{
    m_amountText = QStringLiteral("支付金额：%1元").arg(Money::text(fen));
}

void WSPaymentView::setButtonTag(int tag)
{
    m_buttonTag = tag;
    if (m_plateNumberView)
        m_plateNumberView->setButtonTag(tag);
    if (m_plateAbView)
        m_plateAbView->setButtonTag(tag);
}

void WSPaymentView::moveToSlot(int tag, int provinceTag)
{
    const bool wasProvince = m_buttonTag == provinceTag;
    setButtonTag(tag);
    if (wasProvince != (tag == provinceTag))
        showOther(tag != provinceTag);
}

void WSPaymentView::finishTransition()
{
    if (m_transition)
        m_transition->complete();
}

void WSPaymentView::show()
{
    if (m_showing || !m_showVC || m_hostGone)
        return;
    finishTransition(); // a dismissal still under way ends first
    m_showing = true;
    // The sheet itself: an empty, transparent strip at the bottom of the host's view.
    const int height = qRound(300 * LMDevice::screenBLWithHeight());
    setGeometry(0, m_showVC->height() - height, m_showVC->width(), height);
    QWidget::show();
    raise();
    if (m_mode == WSPaymentViewModePassword) {
        showPasswordPanel();
    } else if (m_mode == WSPaymentViewModeProvince || m_mode == WSPaymentViewModeLetters) {
        showKeyboards();
        // With the focus on nothing the window itself receives the keys.
        m_keyWindow = m_showVC->window();
        if (m_keyWindow && m_keyWindow != m_showVC)
            m_keyWindow->installEventFilter(this);
    }
}

void WSPaymentView::showKeyboards()
{
    const int width = m_showVC->width();
    const int bottom = m_showVC->height();
    const int height = this->height();
    auto* province = new PlateNumberView(m_mode, m_buttonTag, m_showVC);
    auto* letters = new PlateAbView(m_mode, m_buttonTag, m_showVC);
    province->setDelegate(this);
    letters->setDelegate(this);
    // The other keyboard waits one screen width to the right.
    province->setGeometry(m_mode == WSPaymentViewModeProvince ? 0 : width, bottom, width, height);
    letters->setGeometry(m_mode == WSPaymentViewModeProvince ? width : 0, bottom, width, height);
    province->show();
    province->raise();
    letters->show();
    letters->raise();
    m_plateNumberView = province;
    m_plateAbView = letters;

    QPointer<PlateNumberView> p(province);
    QPointer<PlateAbView> l(letters);
    m_transition = platform::Transition::run(this, platform::Animation::duration(slideMs),
                                             [p, l, bottom, height](qreal t) {
                                                 const int y = bottom - qRound(height * t);
                                                 if (p)
                                                     p->move(p->x(), y);
                                                 if (l)
                                                     l->move(l->x(), y);
                                             },
                                             {});
}

void WSPaymentView::showPasswordPanel()
{
    platform::Window* window = platform::Window::keyWindow();
    if (!window)
        return;
    const int height = window->height() - kPanelTop;
    // What lies above the panel is dimmed and takes no taps.
    drop(m_dim);
    auto* dim = new QWidget(window);
    dim->setObjectName(QStringLiteral("paymentDim"));
    dim->setAttribute(Qt::WA_StyledBackground);
    dim->setStyleSheet(QStringLiteral("#paymentDim { background: rgba(0, 0, 0, 100); }"));
    dim->setGeometry(window->rect());
    m_dim = dim;
    auto* panel = new LMInputPass(window);
    panel->setDelegate(this);
    panel->setAmountText(m_amountText);
    panel->setGeometry(0, window->height(), window->width(), height);
    m_paymentPasswordView = panel;
    // Over every screen and its title bar, but only while the host is in view.
    if (m_showVC->isVisibleTo(m_showVC->window())) {
        dim->show();
        dim->raise();
        panel->show();
        panel->raise();
    } else {
        dim->hide();
    }

    QPointer<LMInputPass> guard(panel);
    const int bottom = window->height();
    m_transition = platform::Transition::run(this, platform::Animation::duration(slideMs),
                                             [guard, bottom, height](qreal t) {
                                                 if (guard)
                                                     guard->move(0, bottom - qRound(height * t));
                                             },
                                             {});
    // The password panel is a sheet over the window: nothing takes a click while it slides (the keyboards
    // slide as a phone's own keyboard does, and hold nothing).
    if (m_transition)
        m_transition->holdInput();
}

void WSPaymentView::showOther(bool other)
{
    if (!m_showing || !m_plateNumberView || !m_plateAbView)
        return;
    finishTransition();
    const int width = m_showVC->width();
    // Province keys left of the others in mode 0, right of them in mode 1.
    const bool leftward = m_mode == WSPaymentViewModeProvince ? other : !other;
    const int dx = leftward ? -width : width;
    QPointer<PlateNumberView> p(m_plateNumberView);
    QPointer<PlateAbView> l(m_plateAbView);
    const int provinceX = p->x();
    const int lettersX = l->x();
    m_transition = platform::Transition::run(this, platform::Animation::duration(slideMs),
                                             [p, l, provinceX, lettersX, dx](qreal t) {
                                                 const int step = qRound(dx * t);
                                                 if (p)
                                                     p->move(provinceX + step, p->y());
                                                 if (l)
                                                     l->move(lettersX + step, l->y());
                                             },
                                             {});
}

void WSPaymentView::dismiss()
{
    if (!m_showing)
        return;
    finishTransition();
    m_showing = false;
    if (m_keyWindow && m_keyWindow != m_showVC)
        m_keyWindow->removeEventFilter(this);
    m_keyWindow = nullptr;
    QPointer<PlateNumberView> p(m_plateNumberView);
    QPointer<PlateAbView> l(m_plateAbView);
    QPointer<LMInputPass> panel(m_paymentPasswordView);
    if (panel)
        releaseFocus(panel);
    drop(m_dim);
    // Each slides down until it is just below the bottom of what holds it.
    const int keyboardsFrom = p ? p->y() : 0;
    const int keyboardsBy = p ? p->parentWidget()->height() - keyboardsFrom : 0;
    const int panelFrom = panel ? panel->y() : 0;
    const int panelBy = panel ? panel->parentWidget()->height() - panelFrom : 0;
    m_transition = platform::Transition::run(
        this, platform::Animation::duration(slideMs),
        [p, l, panel, keyboardsFrom, keyboardsBy, panelFrom, panelBy](qreal t) {
            const int y = keyboardsFrom + qRound(keyboardsBy * t);
            if (p)
                p->move(p->x(), y);
            if (l)
                l->move(l->x(), y);
            if (panel)
                panel->move(0, panelFrom + qRound(panelBy * t));
        },
        [this, p, l, panel] {
            drop(p);
            drop(l);
            drop(panel);
            if (!m_showing)
                QWidget::hide();
        });
    if (m_transition && panel)
        m_transition->holdInput();
}

void WSPaymentView::didTapButton(const QString& text, int tag)
{
    Q_UNUSED(tag); // the sheet's own tag is the one that counts
    if (WSPaymentViewDelegate* delegate = m_delegate.get())
        delegate->didTapButton(text, m_buttonTag);
}

void WSPaymentView::didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword)
{
    if (WSPaymentViewDelegate* delegate = m_delegate.get())
        delegate->didTappedConfirmButton(button, paymentPassword);
}

void WSPaymentView::didTappedbackButton(QAbstractButton* button)
{
    dismiss();
    if (WSPaymentViewDelegate* delegate = m_delegate.get())
        delegate->didTappedColseButton(button);
}

void WSPaymentView::closeKeyboards()
{
    dismiss();
    if (WSPaymentViewDelegate* delegate = m_delegate.get())
        delegate->didCloseKeyboards();
}

bool WSPaymentView::plateKey(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape) {
        closeKeyboards();
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        if (WSPaymentViewDelegate* delegate = m_delegate.get())
            delegate->didTapBackspace(m_buttonTag);
        return true;
    }
    const QString text = key->text().toUpper();
    const bool plateCharacter =
        text.size() == 1 && ((text.at(0) >= u'A' && text.at(0) <= u'Z') || text.at(0).isDigit());
    if (plateCharacter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        didTapButton(text, m_buttonTag);
        return true;
    }
    return false;
}

bool WSPaymentView::eventFilter(QObject* watched, QEvent* event)
{
    // The plate keyboards on the desktop: a click on the screen beside them or Escape closes them; the
    // keyboard's letters and digits type as their keys do. Keys reach the host, or the window when nothing
    // has the focus (the host may be a page inside the screen in front); a host out of view (covered, or a
    // page scrolled aside) takes none.
    const bool plateKeys = m_mode == WSPaymentViewModeProvince || m_mode == WSPaymentViewModeLetters;
    if (m_showing && plateKeys && m_showVC && (watched == m_showVC || watched == m_keyWindow)) {
        if (event->type() == QEvent::MouseButtonPress && watched == m_showVC) {
            closeKeyboards();
        } else if (event->type() == QEvent::KeyPress && !m_showVC->visibleRegion().isEmpty()) {
            if (plateKey(static_cast<QKeyEvent*>(event)))
                return true;
        }
    }
    // The panel lies on the window, not in the host: it follows the host in and out of view.
    if (watched == m_showVC && m_paymentPasswordView) {
        if (event->type() == QEvent::Hide) {
            releaseFocus(m_paymentPasswordView);
            m_paymentPasswordView->hide();
            if (m_dim)
                m_dim->hide();
        } else if (event->type() == QEvent::Show && m_showing) {
            if (m_dim) {
                m_dim->show();
                m_dim->raise();
            }
            m_paymentPasswordView->show();
            m_paymentPasswordView->raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}
