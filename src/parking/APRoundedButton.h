#pragma once

#include <QPainterPath>
#include <QPushButton>

// A button whose outline is rounded only at the corners its style names (radii 20 by 30 points, no more
// than half the button's size), so that two of them and a label between read as one control.
//   0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right, 4 both bottom, 5 both top, 6 both left,
//   7 both right, 8 all but bottom-left, 9 all but top-left, any other value all four.
class APRoundedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit APRoundedButton(QWidget* parent = nullptr);

    int style() const { return m_style; }
    void setStyle(int style);

    // The outline of a button of that size and style.
    static QPainterPath outline(const QRectF& bounds, int style);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    int m_style = 0;
};
