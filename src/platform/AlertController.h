#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/ViewController.h"

class QLineEdit;
class QPushButton;

namespace platform {

struct AlertAction
{
    enum class Style { Default, Cancel, Destructive };
    QString title;
    Style style = Style::Default;
    std::function<void()> handler;
};

// An alert drawn inside the window (never a desktop dialog): a title, a message and its buttons on
// a card over a dimmed screen. Presented over the current screen, which stays in view. A tap on a
// button dismisses the alert and then runs that button's handler, once. An alert may carry text
// fields under its message (the phone's text-input alert style); the first takes the focus when the
// alert appears. On the desktop, Return in a field taps the one default-style button and Escape taps
// the cancel-style button, when the alert has exactly one of each kind; an alert of one button and no
// field takes Enter and Escape for that button.
class AlertController : public ViewController
{
    Q_OBJECT
public:
    AlertController(const QString& title, const QString& message, QWidget* parent = nullptr);
    ~AlertController() override;

    QString message() const { return m_message; }
    void addAction(const AlertAction& action);
    QList<AlertAction> actions() const { return m_actions; }

    // The button of the action titled so, null when there is none (for tests and screenshots).
    QPushButton* buttonForAction(const QString& title) const;

    // Adds a plain text field under the message and returns it, made at once so the caller can set
    // it up (secure entry, number pad, handlers) before the alert is presented.
    QLineEdit* addTextField();
    QList<QLineEdit*> textFields() const;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void trigger(int index);
    // The index of the only action of that style; -1 when there is none or more than one.
    int onlyActionOf(AlertAction::Style style) const;
    void placeCard();

    QString m_message;
    QList<AlertAction> m_actions;
    QList<QPointer<QLineEdit>> m_textFields;
    QWidget* m_card = nullptr;
    bool m_triggered = false;
};

} // namespace platform
