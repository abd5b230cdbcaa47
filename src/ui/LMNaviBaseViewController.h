#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include "platform/ViewController.h"

// The base of every screen but the guide: one title bar style for all (the platform's bar styled blue
// with a white title and the "public/backItem" back item, or a drawn bar of the same look when the
// platform's bar is hidden and showNaviBar is set), the bar heights screens lay themselves out by,
// and the two moves between screens, each of which first dismisses the progress HUD.
//
// Subclasses set showNaviBar, their title and their navigation bar's visibility before calling this
// class's viewDidLoad, and call this class's viewWillAppear first in their own.
class LMNaviBaseViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit LMNaviBaseViewController(QWidget* parent = nullptr);
    ~LMNaviBaseViewController() override;

    bool showNaviBar() const { return m_showNaviBar; }
    void setShowNaviBar(bool show) { m_showNaviBar = show; }
    // Measured once in viewDidLoad; settable for screens that lay out by other heights.
    double naviBarHeight() const { return m_naviBarHeight; }
    void setNaviBarHeight(double height) { m_naviBarHeight = height; }
    double statusHeight() const { return m_statusHeight; }
    void setStatusHeight(double height) { m_statusHeight = height; }
    double toolBarHeight() const { return m_toolBarHeight; }
    void setToolBarHeight(double height) { m_toolBarHeight = height; }
    // The own title bar's back button (objectName "leftBtn"); null until made.
    QPushButton* leftBtn() const { return m_leftBtn; }
    void setLeftBtn(QPushButton* button);

    // Opens a screen: pushed animated on this screen's navigation controller, or presented modally
    // when there is none. Only the screen in front opens one: on a screen that is covered, or whose push
    // still runs, a second tap or a late call opens nothing, and the screen given goes (unless owned).
    void enterViewAction(platform::ViewController* controller);
    // Goes back: dismisses the progress indicator, then leaves (below).
    virtual void returnBtnAction();

protected:
    // Pops this screen (animated), or dismisses it when it was presented. Acts only while this screen
    // is the top of its navigation stack, or while it is presented and covered by nothing, so a late
    // callback or a second tap never closes another screen.
    void leaveScreen();
    // The top of its navigation stack, or (outside one) covered by nothing: the screen the user sees.
    bool isInFront() const;
    // Whether leaveScreen would leave: in front, with a screen beneath it or a screen that presented it.
    bool canLeave() const;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape goes back as the back button does, on a screen that shows one.
    void keyPressEvent(QKeyEvent* event) override;

    // The own title bar; called by viewDidLoad only.
    void createTitleLabel();
    // Makes leftBtn once and gives it the image; called by createTitleLabel only.
    void createNavibarLeftItemWithImage(const QPixmap& image);

private:
    // The user's back (the bar's item, the own bar's button, Escape): returnBtnAction, unless a pop still
    // slides, when the back was meant for the screen that is going.
    void backTapped();

    bool m_showNaviBar = false;
    double m_naviBarHeight = 0;
    double m_statusHeight = 0;
    double m_toolBarHeight = 0;
    QPointer<QPushButton> m_leftBtn;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_statusStrip;
    QPointer<QLabel> m_bottomLine;
    QPointer<QWidget> m_topLine;
};
