#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace platform {

class ViewController;

// A pager with a tab bar: one tab per title, each page a screen made by its class name
// (PageClassRegistry). The first page is made at once, every other one the first time its tab is
// selected (a click on the tab, the arrow keys on the bar, or a sideways wheel turn over the pages); a
// page lives as long as the pager.
//
// Appearance: the pager's owner forwards its own appearance with setAppearing(); every page already made
// is told then, and a page made while the owner is in view is told once when it is added. Switching tabs
// tells no page anything.
class PagerTabView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabBarHeight = 40;

    PagerTabView(const QStringList& titles, const QStringList& classNames, QWidget* parent = nullptr);

    // Pages become child screens of this screen; call before the first page is made.
    void setParentViewController(ViewController* parent);
    void setTitleColors(const QColor& selected, const QColor& unselected);
    void setUnderlineColor(const QColor& color);
    void setTabBarBackground(const QColor& color);
    void setSelectedTitleScale(double scale);
    // Makes the first page (when it is not there yet).
    void makeFirstPage();

    int currentIndex() const { return m_current; }
    void selectTab(int index);
    int count() const { return int(m_classNames.size()); }
    // The page of a tab, or null until it is made.
    ViewController* page(int index) const;
    QPushButton* tabButton(int index) const;

    // The owner's appearance, forwarded to every page made so far.
    void setAppearing(bool appearing, bool animated);
    void endAppearanceTransition();

signals:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ViewController* ensurePage(int index);
    void layoutPages();
    void restyleTabs();

    QStringList m_classNames;
    QList<QPushButton*> m_tabs;
    QList<QPointer<ViewController>> m_pages;
    QPointer<ViewController> m_parent;
    QWidget* m_tabBar = nullptr;
    QWidget* m_underline = nullptr;
    QColor m_selected = QColor(45, 166, 236);
    QColor m_unselected = Qt::gray;
    QColor m_barBackground = Qt::white;
    double m_scale = 1.0;
    int m_current = 0;
    int m_sideways = 0;
    bool m_inView = false;
};

} // namespace platform
