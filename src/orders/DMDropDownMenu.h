#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "orders/DMDropDownMenuDelegate.h"

namespace platform {
class Transition;
}

// A bordered button that shows the chosen text and an arrow; a tap opens the list of all texts just under
// it (drawn in the menu's parent, so that it may reach past the menu), a second tap or a choice closes it.
// Opening one menu closes the other open menus of the same parent. The delegate is held weakly.
class DMDropDownMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 35;
    static constexpr int kAnimationMs = 300;

    explicit DMDropDownMenu(const QRect& frame, QWidget* parent);
    ~DMDropDownMenu() override;

    void setListArray(const QStringList& list);
    const QStringList& listArr() const { return m_listArr; }
    void setTitle(const QString& title);
    void setTitleHeight(double height);

    DMDropDownMenuDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DMDropDownMenuDelegate* delegate) { m_delegate = delegate; }

    bool isOpen() const { return m_isOpen; }
    QLabel* curText() const { return m_curText; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* arrowImg() const { return m_arrowImg; }
    // Half turns of the arrow so far: even while closed, odd while open.
    int arrowTurns() const { return m_arrowTurns; }
    QPushButton* menuBtn() const { return m_menuBtn; }
    // The open list (objectName "menuTableView"); its rows are buttons named "MenuCell<row>".
    QWidget* menuTableView() const { return m_menuTableView; }

    // Opens or closes the list.
    void tapAction();
    void closeOtherJRView();
    // A row of the list was chosen.
    void didSelectRow(int row);

private:
    void p_setUpView();
    void close(bool animated);
    void turnArrow();
    void fillRows();

    QPointer<QLabel> m_titleLabel;
    QLabel* m_curText = nullptr;
    QLabel* m_arrowImg = nullptr;
    QString m_arrowImageName;
    QPushButton* m_menuBtn = nullptr;
    QPointer<QWidget> m_menuTableView;
    QStringList m_listArr;
    bool m_isOpen = false;
    int m_arrowTurns = 0;
    // The list's running slide: a tap ends it before it starts the next, so the list matches the arrow.
    QPointer<platform::Transition> m_slide;
    WeakDelegate::Pointer<DMDropDownMenuDelegate> m_delegate;
};
