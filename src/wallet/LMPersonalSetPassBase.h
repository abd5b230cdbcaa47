#pragma once

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"

// What the two payment-password screens share: the layout factors, their six-digit fields in focus
// order, the edit rule that cuts a field to six and moves the focus on, the checks before sending, the
// request with its outcome, and the fields emptied whenever the screen disappears.
class LMPersonalSetPassBase : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int passwordLength = 6;

    // The toast for the texts, the first that applies: any empty, any not six ASCII digits, the last two
    // different; an empty text when they may be sent.
    static QString refusal(const QList<QString>& texts);

protected:
    explicit LMPersonalSetPassBase(QWidget* parent = nullptr);

    // Base set-up, title, background and the layout factors; subclasses then build their views.
    void loadBase(const QString& title);
    // A grey plain-text label (W-scaled font size) at (leftWidth, y × H), textFieldWidth × height × H.
    QLabel* addLabel(const QString& name, const QString& text, double fontSize, double y, double height);
    // The next field in focus order: secure number pad at (leftWidth, y × H), textFieldWidth × textFieldHeight.
    QLineEdit* addPassField(const QString& name, const QString& placeholder, double y);
    QPushButton* addButton(const QString& name, const QString& title, double y);

    // The edit rule for the field at index: six or more characters are cut to six; six move the focus
    // to the next field, or close the keyboard after the last.
    void passTextDidChange(int index);
    void resignFields();
    void emptyFields();
    QList<QString> fieldTexts() const;

    // Sends the GET unless one is under way; success posts the notification and closes the screen when
    // it is still on top, failure toasts the server's text. Bound to this screen.
    void submit(const QString& method, const QJsonObject& params, const QString& notification);
    void showToast(const QString& text);

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

    double m_widthBL = 1;
    double m_heightBL = 1;
    double m_leftWidth = 10;
    double m_textFieldWidth = 300;
    double m_textFieldHeight = 40;

private:
    QList<QPointer<QLineEdit>> m_fields;
    LMPendingRequest m_submit;
};
