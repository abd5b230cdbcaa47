#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace platform {

class NavigationItem;

// The bar across the top of a navigation controller: the top screen's title in the middle, its left
// item or a back button on the left. Its background reaches up under the status strip; its own
// height is barHeight.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 44;

    struct TitleTextAttributes
    {
        QColor foregroundColor;
        QFont font;
    };

    explicit NavigationBar(QWidget* parent = nullptr);

    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    TitleTextAttributes titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TitleTextAttributes& attributes);

    // What the bar shows: the title, the item's left button when it has one, else a back button
    // titled backTitle unless that is null.
    void setContent(const QString& title, NavigationItem* item, const QString& backTitle);

    QString titleText() const;
    QLabel* titleLabel() const { return m_title; }
    QToolButton* leftButton() const { return m_left; }
    QToolButton* backButton() const { return m_back; }

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutItems();

    QColor m_barTint;
    QColor m_tint;
    TitleTextAttributes m_titleAttributes;
    QLabel* m_title;
    QToolButton* m_left;
    QToolButton* m_back;
    QPointer<NavigationItem> m_item;
    QString m_backTitle;
};

} // namespace platform
