#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

// One row of the password-free table: white, an optional text at the left, an optional check mark at
// the right (the accessory); a tap on the row itself (not on a control inside it) reports tapped.
class LMPersonalFreeCell : public QWidget
{
    Q_OBJECT
public:
    LMPersonalFreeCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return objectName(); }
    QLabel* textLabel(); // made on first use
    bool hasCheckmark() const { return m_checkmark; }
    void setCheckmark(bool on);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QLabel> m_textLabel;
    bool m_checkmark = false;
    bool m_pressed = false;
};
