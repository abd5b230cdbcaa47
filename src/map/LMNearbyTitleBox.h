#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {
class ViewController;
}

// A box shown in the navigation bar in place of the title while its screen is on top (the map's
// destination box, the search field). The bar belongs to the navigation controller, so the box is
// moved onto it on every appearance and hidden when the screen leaves; it dies with the screen.
class LMNearbyTitleBox
{
public:
    LMNearbyTitleBox() = default;
    ~LMNearbyTitleBox();
    LMNearbyTitleBox(const LMNearbyTitleBox&) = delete;
    LMNearbyTitleBox& operator=(const LMNearbyTitleBox&) = delete;

    QWidget* box() const { return m_box; }
    void setBox(QWidget* box) { m_box = box; }
    // Onto the bar of the screen's navigation controller, at `frame` in the bar's coordinates (the
    // bar reaches up under the status strip).
    void show(platform::ViewController* screen, const QRect& frame);
    void hide();

private:
    QPointer<QWidget> m_box;
};
