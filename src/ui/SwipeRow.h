#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// A list row whose content slides left to uncover action buttons on its right edge (such as a red
// "删除"). A leftward drag or a right-click (or the menu key) opens it; a tap on the open content, a
// rightward drag or Escape closes it. Callers fill contentView() and hear which button was tapped:
//
//     auto* row = new SwipeRow(list);
//     row->addRightUtilityButton(QStringLiteral("删除"), Qt::red);
//     connect(row, &SwipeRow::rightUtilityButtonTriggered, this, [this, row](int index) { ... });
//
// The content view should paint its own background, or the buttons show through.
class SwipeRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 80;

    explicit SwipeRow(QWidget* parent = nullptr);

    QWidget* contentView() const { return m_content; }
    // Buttons are laid out left to right in the order they were added; the button's index is its
    // position. objectName "rightUtilityButton<index>".
    QPushButton* addRightUtilityButton(const QString& title, const QColor& background);
    QPushButton* rightUtilityButton(int index) const { return m_buttons.value(index); }

    bool isOpen() const { return m_offset != 0; }
    void showRightUtilityButtons();
    void hideUtilityButtons();

signals:
    void rightUtilityButtonTriggered(int index);
    // A click on the closed row's content.
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int buttonsWidth() const { return kButtonWidth * int(m_buttons.size()); }
    void setOffset(int offset);
    void layoutButtons();

    QWidget* m_content = nullptr;
    QList<QPointer<QPushButton>> m_buttons;
    int m_offset = 0; // 0 closed, -buttonsWidth() open
    bool m_dragging = false;
    bool m_moved = false;
    int m_pressX = 0;
    int m_pressOffset = 0;
};
