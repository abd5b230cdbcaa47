/*
 * Builds the shared widgets and behaviours of the account screens: styled buttons, rounded fields,
 * the SMS code box, a busy overlay, keyboard observation and frame animation. Keyboard moves
 * between fields run through a TabChain event filter installed on a form's fields. moveOn marks a
 * field it focused by itself with a dynamic property, which the filter reads and clears on the
 * next key and clears on focus-out, so chainTab and moveOn work together through that property.
 * Fields from roundedField take focus by click only, which is why the chain moves Tab itself.
 */
#include "ui/LMAccountScreens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QWidget>

#include "platform/Animation.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/SoftKeyboard.h"
#include "platform/Transition.h"
#include "services/LMTool.h"
#include "ui/LMWaitActivityView.h"

#include <algorithm>

namespace {

// The property that marks a field the focus moved to by itself because the field before it filled up.
constexpr char kMovedOn[] = "chenglanFocusMovedOn";

// Watches the fields of one form for Tab, Shift+Tab and Enter; a child of the first field.
class TabChain : public QObject
{
public:
    // The filter is parented to the first field, so it is deleted with that field; the list must
    // not be empty, which chainTab checks before making one.
    TabChain(const QList<QLineEdit*>& fields, QAbstractButton* submit)
        : QObject(fields.first())
        , m_submit(submit)
    {
        // Each field is held through a QPointer, so a field deleted before the chain drops out of
        // shownFields instead of dangling.
        for (QLineEdit* field : fields) {
            m_fields.append(field);
            field->installEventFilter(this);
        }
    }

protected:
    // Returns true to swallow a key it has handled and false to let every other event reach the
    // field as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Leaving a field discards its moved-on mark, so a later Tab there moves normally.
        if (event->type() == QEvent::FocusOut) {
            watched->setProperty(kMovedOn, QVariant());
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        // Shift+Tab may arrive either as Key_Backtab or as Tab with the Shift modifier, so both
        // count as backward.
        const bool backward =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A Tab right after the focus moved here by itself is the user's own move to this field: it
        // stays, so the next keys land where the user means them to.
        const bool movedOn = watched->property(kMovedOn).toBool();
        // The mark is cleared on every key press, so it affects only the first key after moveOn.
        watched->setProperty(kMovedOn, QVariant());
        // With a submit button, Enter is always consumed, even when nothing is clicked; without
        // one it falls through to the field.
        if (enter && m_submit)
            return submitOnEnter(watched);
        if (!forward && !backward)
            return false;
        // Only a forward Tab is swallowed after an automatic move; Shift+Tab still steps back.
        if (movedOn && forward)
            return true;
        // Visibility and enabled state are read at each key, so hiding a field takes it out of the
        // cycle without rebuilding the chain.
        const QList<QLineEdit*> shown = shownFields();
        const qsizetype count = shown.size();
        const qsizetype at = shown.indexOf(watched);
        // If the watched field is not among the shown ones, or is the only one, the key is still
        // swallowed, so the window's focus chain never sees it.
        if (at >= 0 && count > 1) {
            // The double modulo wraps both ways: with 3 shown fields, forward from index 2 gives
            // (3 % 3 + 3) % 3 = 0, and backward from 0 gives (-1 % 3 + 3) % 3 = 2, since C++ %
            // keeps the sign of -1.
            QLineEdit* next = shown.at(((forward ? at + 1 : at - 1) % count + count) % count);
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Selecting all the text lets typing replace what the field already holds.
            next->selectAll();
        }
        return true;
    }

private:
    // Lists the current cycle in construction order, skipping deleted, hidden and disabled fields.
    QList<QLineEdit*> shownFields() const
    {
        QList<QLineEdit*> shown;
        for (const QPointer<QLineEdit>& field : m_fields) {
            if (field && field->isVisible() && field->isEnabled())
                shown.append(field);
        }
        return shown;
    }
    // Enter in the last field submits as the button does (its checks say what is missing); in another
    // field it submits a complete form and otherwise leaves the focus where it is.
    bool submitOnEnter(QObject* watched)
    {
        const QList<QLineEdit*> shown = shownFields();
        const bool complete =
            std::all_of(shown.cbegin(), shown.cend(), [](const QLineEdit* field) { return !field->text().isEmpty(); });
        // A disabled button is never clicked; with no shown fields all_of is true, so an enabled
        // button is clicked.
        if (m_submit && m_submit->isEnabled() && (complete || (!shown.isEmpty() && shown.last() == watched)))
            m_submit->click();
        return true;
    }

    QList<QPointer<QLineEdit>> m_fields;
    // The button may be deleted on its own; the pointer then reads null and Enter is passed on to
    // the field.
    QPointer<QAbstractButton> m_submit;
};

} // namespace

void LMAccountScreens::chainTab(const QList<QLineEdit*>& fields, QAbstractButton* submit)
{
    // The caller keeps nothing: Qt parent ownership ties the chain's lifetime to the first field.
    if (!fields.isEmpty())
        new TabChain(fields, submit);
}

void LMAccountScreens::moveOn(QLineEdit* full, QLineEdit* next)
{
    // With a next field, the focus moves and that field carries the mark until its next key press
    // or until it loses focus.
    if (next) {
        next->setFocus(Qt::OtherFocusReason);
        next->setProperty(kMovedOn, true);
        return;
    }
    // The played keyboard closes once the form is filled; the desktop keyboard keeps the field, so that
    // Enter still reaches it.
    if (platform::Config::shared().softKeyboard())
        full->clearFocus();
}

void LMAccountScreens::setBackground(QWidget* view, const QString& hexColor)
{
    // Auto-fill is needed for a widget to paint its Window colour; without it the palette change
    // would not show.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, LMTool::sharedServer().colorWithHexString(hexColor));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}

QPushButton* LMAccountScreens::blueButton(const QString& title, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(font);
    // NoFocus means tapping the button does not take the focus from the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2da6ec; color: #ffffff; border: none; "
                                         "border-radius: 5px; }"));
    return button;
}

QPushButton* LMAccountScreens::linkButton(const QString& caption, const QString& color, const QFont& font, int labelX,
                                          QWidget* parent)
{
    // The caption is a child label rather than the button's text, so it can sit at labelX
    // left-aligned; the button is 220 wide and the label 200, so a labelX above 20 clips the
    // caption's right end.
    auto* button = new QPushButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    button->resize(220, 14);
    auto* label = new QLabel(caption, button);
    label->setObjectName(QStringLiteral("caption"));
    // Plain text keeps a caption containing markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color));
    label->setGeometry(labelX, 0, 200, 14);
    // Clicks on the label pass through to the button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

QWidget* LMAccountScreens::codeBox(QWidget* parent, const QRectF& frame, double buttonWidth, double scale,
                                   QLineEdit*& field, QPushButton*& button)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("codeBox"));
    box->setStyleSheet(QStringLiteral("#codeBox { background: #ffffff; border-radius: 5px; }"));
    // A plain QWidget paints its style-sheet background only with this attribute; without it the
    // white rounded box would not show.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setGeometry(frame.toRect());
    // The parts share the box's own whole-point size, so that none reaches past it once rounded.
    const int height = box->height();
    // Rounding against the box's integer width keeps field and button inside it: a 300.4 frame
    // with a 100.6 button gives a 300 box, a 200 field and a 100 button; the clamp keeps a button
    // wider than the frame from giving a negative field.
    const int fieldWidth = std::clamp(qRound(frame.width() - buttonWidth), 0, box->width());
    field = roundedField(QStringLiteral("请输入验证码"), false, true, box);
    field->setGeometry(0, 0, fieldWidth, height);
    // Hides the field's rounded right end where it meets the button.
    auto* strip = new QWidget(box);
    strip->setStyleSheet(QStringLiteral("background: #ffffff;"));
    strip->setAttribute(Qt::WA_StyledBackground);
    const int stripWidth = qRound(6 * scale);
    strip->setGeometry(fieldWidth - stripWidth, 0, stripWidth, height);
    button = blueButton(QStringLiteral("获取验证码"), LMTool::sharedServer().fontsCustomWithSize(13 * scale, 0), box);
    // Replaces the style sheet blueButton set, dropping its corner radius.
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2da6ec; color: #ffffff; border: none; }"));
    // The button takes the rest of the box, so field and button together are exactly the box's
    // width.
    button->setGeometry(fieldWidth, 0, box->width() - fieldWidth, height);
    return box;
}

QLineEdit* LMAccountScreens::roundedField(const QString& placeholder, bool secure, bool digitsOnly, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    field->setClearButtonEnabled(true);
    // A tap focuses a field; nothing takes the focus (and brings the keyboard up) by itself.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffff; border: 1px solid #c8c8c8; "
                                        "border-radius: 5px; padding: 0 4px; }"));
    if (secure)
        field->setEchoMode(QLineEdit::Password);
    if (digitsOnly)
        useNumberPad(field);
    return field;
}

void LMAccountScreens::useNumberPad(QLineEdit* field)
{
    // The validator is parented to the field and deleted with it; the pattern accepts the empty
    // string and has no length limit, so it filters characters only.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    // The hint asks the input method for its numeric pad.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
}

void LMAccountScreens::closeKeyboard(QWidget* view)
{
    // Both the application's focus widget and the window's remembered one are cleared, since the
    // window keeps its last focused child even when the application focus is elsewhere; only
    // descendants of the view are touched.
    QWidget* focused = QApplication::focusWidget();
    if (focused && view->isAncestorOf(focused))
        focused->clearFocus();
    if (QWidget* inWindow = view->window()->focusWidget(); inWindow && view->isAncestorOf(inWindow))
        inWindow->clearFocus();
}

void LMAccountScreens::startWaitAnimation(QWidget* host, QPointer<LMWaitActivityView>& waitView, const QString& title)
{
    // The caller holds the overlay in a QPointer, so one deleted with its host is made again; its
    // place is fixed at creation, e.g. a 400 by 600 host gives (140, 240), and a later resize of
    // the host does not move it.
    if (!waitView) {
        waitView = new LMWaitActivityView(QRect((host->width() - 120) / 2, (host->height() - 120) / 2, 120, 120), host);
        waitView->setObjectName(QStringLiteral("waitView"));
    }
    waitView->show();
    waitView->raise();
    waitView->startWaitAnimation();
    waitView->setWaitTitle(title);
}

void LMAccountScreens::stopWaitAnimation(LMWaitActivityView* waitView)
{
    if (!waitView)
        return;
    if (waitView->getWaitAnimation())
        waitView->stopWaitAnimation();
    // The overlay is hidden, not deleted, so the next start reuses it; a null view is ignored.
    waitView->hide();
}

void LMAccountScreens::observeKeyboard(QObject* owner, bool observe, std::function<void(double)> willShow,
                                       std::function<void()> willHide)
{
    using platform::SoftKeyboard;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Every call first removes the owner's observers for both notifications, so observe false only
    // unsubscribes and observe true registers the new callbacks.
    center.removeObserver(owner, SoftKeyboard::willShowNotification());
    center.removeObserver(owner, SoftKeyboard::willHideNotification());
    if (!observe)
        return;
    center.addObserver(owner, SoftKeyboard::willShowNotification(),
                       [willShow](const platform::Notification& notification) {
                           // The height of the keyboard's end frame.
                           willShow(notification.userInfo.value(SoftKeyboard::endFrameKey()).toRect().height());
                       });
    center.addObserver(owner, SoftKeyboard::willHideNotification(),
                       [willHide](const platform::Notification&) { willHide(); });
}

void LMAccountScreens::animateFrames(QObject* context, const std::vector<std::pair<QWidget*, QRectF>>& frames)
{
    struct Move
    {
        QPointer<QWidget> view;
        QRectF from;
        QRectF to;
    };
    std::vector<Move> moves;
    // Start frames are read now, from each view's current geometry; null views are left out.
    for (const auto& [view, frame] : frames) {
        if (view)
            moves.push_back({view, QRectF(view->geometry()), frame});
    }
    platform::Transition::run(context, platform::Animation::duration(250),
                              [moves](qreal t) {
                                  for (const Move& move : moves) {
                                      // Views are held through QPointer, so one deleted
                                      // mid-animation is skipped on later steps.
                                      if (!move.view)
                                          continue;
                                      const QRectF& a = move.from;
                                      const QRectF& b = move.to;
                                      // Each step interpolates linearly and rounds to whole
                                      // pixels: x going from 0 to 100 is at 25 when t is 0.25.
                                      move.view->setGeometry(QRectF(a.x() + (b.x() - a.x()) * t,
                                                                    a.y() + (b.y() - a.y()) * t,
                                                                    a.width() + (b.width() - a.width()) * t,
                                                                    a.height() + (b.height() - a.height()) * t)
                                                                 .toRect());
                                  }
                              },
                              {});
}
