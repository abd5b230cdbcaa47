#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

namespace platform {

// A button of the navigation bar: an image (drawn in the bar's tint) or a title, and its action.
struct BarButtonItem
{
    QPixmap image;
    QString title;
    std::function<void()> action;
};

// What a screen shows in the navigation bar while it is on top: for now its left item. Without a
// left item the bar offers its own back button on every screen but the first.
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);

    bool hasLeftBarButtonItem() const { return m_hasLeft; }
    const BarButtonItem& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(const BarButtonItem& item);
    void removeLeftBarButtonItem();

signals:
    void changed();

private:
    BarButtonItem m_left;
    bool m_hasLeft = false;
};

} // namespace platform
