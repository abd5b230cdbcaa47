#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/ViewController.h"

class QPushButton;

namespace platform {

// A sheet of choices sliding up from the bottom of the window over a dimmed screen: an optional title,
// the other buttons in order, and the cancel button apart at the bottom. A tap on a button dismisses the
// sheet and then tells the handler the button's index: 0 is the cancel button, the other buttons follow
// from 1 in the order given. A tap on the dimmed screen or Escape counts as the cancel button.
class ActionSheet : public ViewController
{
    Q_OBJECT
public:
    using Handler = std::function<void(int buttonIndex)>;

    ActionSheet(const QString& title, const QString& cancelTitle, const QStringList& otherTitles,
                QWidget* parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString cancelTitle() const { return m_cancelTitle; }
    QStringList otherTitles() const { return m_otherTitles; }
    // The button titled so, null when there is none or the sheet is not loaded yet.
    QPushButton* buttonWithTitle(const QString& title) const;

    // Presents the sheet over the screen that shows the view.
    void showInView(ViewController* screen);

protected:
    void loadView() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void trigger(int index);
    void placePanel();

    QString m_cancelTitle;
    QStringList m_otherTitles;
    Handler m_handler;
    int m_tag = 0;
    QWidget* m_panel = nullptr;
    bool m_triggered = false;
};

} // namespace platform
