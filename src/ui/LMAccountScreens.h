#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QString>

#include "ui/LMWaitActivityView.h"

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

// Small pieces the login, registration and login-password screens build themselves from.
class LMAccountScreens
{
public:
    // A six-digit hex background colour on the view.
    static void setBackground(QWidget* view, const QString& hexColor);
    // The app's blue button: background "2da6ec", white title, corner radius 5.
    static QPushButton* blueButton(const QString& title, const QFont& font, QWidget* parent);
    // A 220 by 14 button that holds its caption as a label at labelX (200 wide), left-aligned.
    static QPushButton* linkButton(const QString& caption, const QString& color, const QFont& font, int labelX,
                                   QWidget* parent);
    // A field of the login-password screens: white, rounded-rectangle border, system font 18, clear
    // button always shown; digitsOnly plays the number pad.
    static QLineEdit* roundedField(const QString& placeholder, bool secure, bool digitsOnly, QWidget* parent);
    // The white rounded box of an SMS code at the frame: the code field ("请输入验证码", number pad) and,
    // buttonWidth wide at its right, the blue "获取验证码" button in a 13 × scale font. The box is named
    // "codeBox"; the field and the button are handed back for the screen to name and connect.
    static QWidget* codeBox(QWidget* parent, const QRectF& frame, double buttonWidth, double scale, QLineEdit*& field,
                            QPushButton*& button);
    // The phone's number pad: digits only.
    static void useNumberPad(QLineEdit* field);
    // Tab and Shift+Tab move between the form's shown fields, in this order and round (the fields take the
    // focus by a tap only, so the window's own focus chain passes them by). With a submit button, Enter in
    // the last shown field, or in any field of a form with every shown field filled, clicks it; otherwise
    // Enter leaves the focus where it is.
    static void chainTab(const QList<QLineEdit*>& fields, QAbstractButton* submit = nullptr);
    // The move of a field that has filled up: the focus goes on to the next field, and the user's Tab
    // right after it does not move it again; after the last field the played keyboard closes.
    static void moveOn(QLineEdit* full, QLineEdit* next);
    // Takes the focus from whichever field of the view has it, so the keyboard closes.
    static void closeKeyboard(QWidget* view);

    // The busy overlay of a request: made on first use, 120 by 120 at the centre of the host, shown,
    // started and titled; stopping takes it off the view.
    static void startWaitAnimation(QWidget* host, QPointer<LMWaitActivityView>& waitView, const QString& title);
    static void stopWaitAnimation(LMWaitActivityView* waitView);

    // Follows the software keyboard's will-show (with its height) and will-hide for the owner while
    // observe is true.
    static void observeKeyboard(QObject* owner, bool observe, std::function<void(double)> willShow,
                                std::function<void()> willHide);

    // Moves each view to its frame in the keyboard's 0.25-second animation (at once with animations off).
    static void animateFrames(QObject* context, const std::vector<std::pair<QWidget*, QRectF>>& frames);
};
