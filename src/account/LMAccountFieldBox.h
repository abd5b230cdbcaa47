#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// One input row of the login and registration screens: a clear box with a thin grey border and
// rounded corners, the bundle icon at its left, the text field after it and, for the SMS-code row,
// the blue code button along its right edge. The text field carries the row's tag.
class LMAccountFieldBox : public QWidget
{
    Q_OBJECT
public:
    enum class Keyboard { NumberPad, Secure };

    LMAccountFieldBox(const QRect& frame, const QString& iconName, const QString& placeholder, int tag,
                      Keyboard keyboard, bool withCodeButton, QWidget* parent);
    // The same with the icon already read (decoded ahead, say).
    LMAccountFieldBox(const QRect& frame, const QPixmap& icon, const QString& placeholder, int tag, Keyboard keyboard,
                      bool withCodeButton, QWidget* parent);

    QLineEdit* textField() const { return m_textField; }
    QPushButton* codeButton() const { return m_codeButton; } // null unless made with one

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLineEdit> m_textField;
    QPointer<QPushButton> m_codeButton;
};
