/*
 * Shows one drop-down list at a time: a transparent background the size of the first window, and a
 * list at the given frame. Both are children of the given view and are tracked through two
 * file-level guarded pointers. Tapping a row calls the action with its index and then closes both,
 * while a press on the background closes them without a call. Opening a new list first closes the
 * one already shown.
 */
#include "parking/PellTableViewSelect.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include "platform/Animation.h"
#include "platform/Window.h"
#include "services/LMTool.h"

namespace {

QPointer<PellTableViewSelect> s_background;
QPointer<QListWidget> s_table;

// The first window's size at the origin, or the fallback's when there is no window, or an empty
// rect if both are missing.
QRect firstWindowBounds(QWidget* fallback)
{
    const QList<platform::Window*> windows = platform::Window::windows();
    const QWidget* first = windows.isEmpty() ? fallback : windows.first();
    return first ? QRect(QPoint(0, 0), first->size()) : QRect();
}

} // namespace

PellTableViewSelect::PellTableViewSelect(const QStringList& selectData, Action action, QWidget* superView)
    : QWidget(superView)
    , m_selectData(selectData)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("pellTableViewSelect"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void PellTableViewSelect::addPellTableViewSelectWithWindowFrame(const QRect& frame, const QStringList& selectData,
                                                                QWidget* superView, Action action, bool animated)
{
    if (s_background || s_table)
        hiden();
    // A null parent shows nothing, though any earlier drop-down has already been closed.
    if (!superView)
        return;

    auto* background = new PellTableViewSelect(selectData, std::move(action), superView);
    background->setGeometry(firstWindowBounds(superView));
    background->show();
    s_background = background;

    auto* table = new QListWidget(superView);
    table->setObjectName(QStringLiteral("pellTable"));
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFocusPolicy(Qt::NoFocus);
    table->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid #dddddd; }"
                                        "QListWidget::item { border-bottom: 1px solid #eeeeee; color: black; }"
                                        "QListWidget::item:selected { background: #e6e6e6; }"));
    const QFont font = LMTool::sharedServer().fontsCustomWithSize(15, 0);
    for (int i = 0; i < selectData.size(); ++i) {
        auto* item = new QListWidgetItem(selectData.at(i), table);
        item->setFont(font);
        item->setSizeHint(QSize(frame.width(), rowHeight));
        // The first row stands apart ("空" in quick park): centred; the others left-aligned.
        item->setTextAlignment(i == 0 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    }
    // The background is the context object, so the connection ends when the background is deleted.
    QObject::connect(table, &QListWidget::itemClicked, background,
                     [background, table](QListWidgetItem* item) { background->choose(table->row(item)); });
    table->setGeometry(frame);
    table->show();
    table->raise();
    s_table = table;

    // With animated false or a zero duration the list appears at full size at once; otherwise it
    // grows downward from zero height.
    const int ms = animated ? platform::Animation::duration(animationMs) : 0;
    if (ms > 0) {
        auto* grow = new QPropertyAnimation(table, "geometry", table);
        grow->setDuration(ms);
        grow->setStartValue(QRect(frame.topLeft(), QSize(frame.width(), 0)));
        grow->setEndValue(frame);
        grow->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void PellTableViewSelect::choose(int row)
{
    // The callback may open another drop-down or close the opener: it gets its own copy.
    const Action action = m_action;
    if (action && row >= 0)
        action(row);
    // If the action opened another drop-down, that call already closed this one and the pointer
    // now names the new background, which is left alone. A negative row calls nothing but still
    // closes.
    if (s_background == this)
        hiden();
}

void PellTableViewSelect::mousePressEvent(QMouseEvent* event)
{
    // Accepted so the press does not reach the widgets under the background.
    event->accept();
    tapBackgroundClick();
}

void PellTableViewSelect::tapBackgroundClick()
{
    hiden();
}

void PellTableViewSelect::hiden()
{
    for (QWidget* view : {static_cast<QWidget*>(s_table.data()), static_cast<QWidget*>(s_background.data())}) {
        if (!view)
            continue;
        view->hide();
        // Deleted later, because hiden can run inside the list's click signal or the background's
        // own press handler.
        view->deleteLater();
    }
    s_table = nullptr;
    s_background = nullptr;
}

// Null when no drop-down is shown.
PellTableViewSelect* PellTableViewSelect::current()
{
    return s_background;
}

QListWidget* PellTableViewSelect::currentTable()
{
    return s_table;
}
