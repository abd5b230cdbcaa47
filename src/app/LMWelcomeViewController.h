#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include "platform/ViewController.h"
#include "ui/BundlePictureAhead.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QWheelEvent;
namespace platform {
class PageControl;
}

// The first-run guide: three pages to swipe through, the last with the button into the app.
class LMWelcomeViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit LMWelcomeViewController(QWidget* parent = nullptr);

    QScrollArea* contentScrollView() const { return m_contentScrollView; }
    QStringList imageMutArray() const { return m_imageMutArray; }
    QPushButton* enterMainPageBtn() const { return m_enterMainPageBtn; }
    platform::PageControl* pageControl() const { return m_pageControl; }

    // The guide page names for a phone whose screen's longer side is that many points; none for
    // other sizes.
    static QStringList imageNamesForLongerSide(int points);

    void scrollViewDidScroll();
    void enterMainPageBtnAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createContentScrollView();
    void addContent();
    void createEnterMainPageBtn();
    void loadPendingPages(int count);
    void turnPage(int step);
    bool wheel(const QWheelEvent* event);

    int m_width = 0;
    int m_height = 0;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    int m_dragStartOffset = 0;
    int m_wheelTravel = 0;       // sideways travel of the wheel or touchpad since its last page turn
    QElapsedTimer m_wheelTurned; // since that turn: the rest of one swipe turns no further page
    QScrollArea* m_contentScrollView = nullptr;
    QWidget* m_pages = nullptr;
    QStringList m_imageMutArray;
    BundlePictureAhead m_firstPage;
    QList<QPair<QPointer<QLabel>, QString>> m_pendingPages; // labels still without their picture
    QPushButton* m_enterMainPageBtn = nullptr;
    platform::PageControl* m_pageControl = nullptr;
};
