#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;

// A drop-down list of texts over a view: a tap on a row hands its index to the opener and closes the
// list, a tap anywhere else closes it without a choice. At most one drop-down exists at a time; the
// class-wide references follow the views they point at, so they are empty once the views are gone.
//
// The instance is the transparent background (as large as the app's first window) that takes the taps
// outside the list; the list lies above it in the same view.
class PellTableViewSelect : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(qint64 index)>;

    static constexpr int rowHeight = 30;
    static constexpr int animationMs = 300;

    // Opens a drop-down with the list at frame (in superView's coordinates), closing any other first.
    static void addPellTableViewSelectWithWindowFrame(const QRect& frame, const QStringList& selectData,
                                                      QWidget* superView, Action action, bool animated);
    // The background's tap: closes the drop-down without a choice.
    static void tapBackgroundClick();
    // Closes the drop-down: both views leave their view; the references are cleared.
    static void hiden();

    // The drop-down shown now, null when none (for tests and screenshots).
    static PellTableViewSelect* current();
    static QListWidget* currentTable();

    QStringList selectData() const { return m_selectData; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    PellTableViewSelect(const QStringList& selectData, Action action, QWidget* superView);
    void choose(int row);

    QStringList m_selectData;
    Action m_action;
};
