/*
 * Builds the drop-down's button, its text label, its arrow and a separate list widget, and slides
 * that list open and shut. tapAction toggles the list. Opening reparents the list into the menu's
 * parent just below the button and animates its height from 0 to rows × kRowHeight. close animates
 * the height back to 0, then hides and unparents the list. The finish callback of each slide turns
 * the arrow by half a turn. m_slide is completed before a new slide starts. didSelectRow closes
 * the list through tapAction, shows the chosen text and then tells the delegate.
 */
#include "orders/DMDropDownMenu.h"

#include <QTransform>
#include <QVBoxLayout>

#include "platform/Animation.h"
#include "platform/Transition.h"
#include "platform/ViewTag.h"
#include "services/LMTool.h"

namespace {

// The button border and the list border share this colour; row separators repeat the same value
// inline.
const QString kBorder = QStringLiteral("rgb(219, 217, 216)");

} // namespace

DMDropDownMenu::DMDropDownMenu(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    p_setUpView();
}

DMDropDownMenu::~DMDropDownMenu()
{
    // The list is created without a parent and is unparented again after every close, so the menu
    // deletes it itself. If the host already destroyed it while it was parented there, the guarded
    // pointer is null and the delete does nothing.
    delete m_menuTableView.data();
}

void DMDropDownMenu::p_setUpView()
{
    const int w = width();
    const int h = height();
    m_arrowImageName = QStringLiteral("more/icon_vip");
    m_isOpen = false;

    m_menuBtn = new QPushButton(this);
    m_menuBtn->setObjectName(QStringLiteral("menuBtn"));
    m_menuBtn->setGeometry(0, 0, w, h);
    m_menuBtn->setFlat(true);
    m_menuBtn->setCursor(Qt::PointingHandCursor);
    m_menuBtn->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; background: transparent; }").arg(kBorder));
    connect(m_menuBtn, &QPushButton::clicked, this, [this] { tapAction(); });

    m_curText = new QLabel(m_menuBtn);
    m_curText->setObjectName(QStringLiteral("curText"));
    m_curText->setTextFormat(Qt::PlainText);
    m_curText->setGeometry(10, 0, w - 30, h);
    m_curText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_curText->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_arrowImg = new QLabel(m_menuBtn);
    m_arrowImg->setObjectName(QStringLiteral("arrowImg"));
    m_arrowImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap arrow = LMTool::sharedServer().getImageFromTBBundleWithImageName(m_arrowImageName);
    // A missing image still gets a 12×8 box, so the arrow's geometry below stays sensible.
    const QSize arrowSize = arrow.isNull() ? QSize(12, 8) : arrow.deviceIndependentSize().toSize();
    m_arrowImg->setPixmap(arrow);
    // Centres the arrow on a point 15 px from the right edge and vertically in the button: a 12×8
    // arrow in a 200×40 menu gets x 179 and y 16.
    m_arrowImg->setGeometry(w - 15 - arrowSize.width() / 2, (h - arrowSize.height()) / 2, arrowSize.width(),
                            arrowSize.height());

    // The list lives in the menu's parent while it is open; it goes with the menu.
    m_menuTableView = new QWidget;
    m_menuTableView->setObjectName(QStringLiteral("menuTableView"));
    m_menuTableView->setAttribute(Qt::WA_StyledBackground);
    m_menuTableView->setStyleSheet(
        QStringLiteral("#menuTableView { border: 1px solid %1; background: white; }").arg(kBorder));
    m_menuTableView->hide();
}

void DMDropDownMenu::setListArray(const QStringList& list)
{
    m_listArr = list;
    // An empty list clears the shown text. Otherwise the first entry is shown as chosen, and the
    // delegate is not told.
    m_curText->setText(list.isEmpty() ? QString() : list.first());
    fillRows();
}

void DMDropDownMenu::fillRows()
{
    // Rows from an earlier list are deleted before the new ones are built, so calling setListArray
    // again replaces the rows rather than stacking them.
    for (QWidget* old : m_menuTableView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete old;
    const int w = width();
    for (int row = 0; row < m_listArr.size(); ++row) {
        auto* cell = new QPushButton(m_menuTableView);
        cell->setObjectName(QStringLiteral("MenuCell%1").arg(row));
        cell->setFlat(true);
        cell->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        cell->setGeometry(0, row * kRowHeight, w, kRowHeight);
        auto* label = new QLabel(m_listArr.at(row), cell);
        // Tag 1000 lets other code find a row's text label inside its cell.
        platform::setTag(label, 1000);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setGeometry(10, 0, w - 20, kRowHeight);
        label->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* line = new QWidget(cell);
        line->setGeometry(10, kRowHeight - 1, w - 20, 1);
        line->setStyleSheet(QStringLiteral("background: rgb(219, 217, 216);"));
        // The row index is captured when the row is built; didSelectRow still checks it against
        // the current list.
        connect(cell, &QPushButton::clicked, this, [this, row] { didSelectRow(row); });
    }
}

void DMDropDownMenu::setTitle(const QString& title)
{
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void DMDropDownMenu::setTitleHeight(double height)
{
    if (m_titleLabel)
        m_titleLabel->setGeometry(0, int(y() - height), width(), int(height));
}

void DMDropDownMenu::turnArrow()
{
    ++m_arrowTurns;
    const QPixmap arrow = LMTool::sharedServer().getImageFromTBBundleWithImageName(m_arrowImageName);
    m_arrowImg->setPixmap(m_arrowTurns % 2 ? arrow.transformed(QTransform().rotate(180)) : arrow);
}

void DMDropDownMenu::tapAction()
{
    // Finishing the running slide first lands the list at that slide's end state before the open
    // state is read and flipped.
    if (m_slide)
        m_slide->complete();
    closeOtherJRView();
    // A tap on an open menu closes it; otherwise the code below opens it.
    if (m_isOpen) {
        close(true);
        return;
    }
    m_isOpen = true;
    QWidget* host = parentWidget();
    // The list is drawn in the parent, so a menu without a parent has nowhere to show it.
    if (!host)
        return;
    // The list starts as a zero-height strip right under the button; its full height for 4 rows is
    // 4 × 35 = 140.
    const QRect start(x(), y() + height(), width(), 0);
    const int full = int(m_listArr.size()) * kRowHeight;
    m_menuTableView->setParent(host);
    m_menuTableView->setGeometry(start);
    m_menuTableView->show();
    m_menuTableView->raise();
    // The callbacks hold a guarded pointer, so they do nothing if the menu is destroyed during the
    // slide.
    QPointer<DMDropDownMenu> self = this;
    m_slide = platform::Transition::run(
        m_menuTableView, platform::Animation::duration(kAnimationMs),
        [self, start, full](qreal t) {
            if (self && self->m_menuTableView)
                self->m_menuTableView->setGeometry(start.adjusted(0, 0, 0, int(full * t)));
        },
        [self] {
            if (self)
                self->turnArrow();
        });
}

void DMDropDownMenu::close(bool animated)
{
    Q_UNUSED(animated);
    if (m_slide)
        m_slide->complete();
    m_isOpen = false;
    // Closing shrinks from whatever height the list has now, so the shrink also works when it
    // starts from a partly opened list.
    const QRect from = m_menuTableView->geometry();
    QPointer<DMDropDownMenu> self = this;
    m_slide = platform::Transition::run(
        m_menuTableView, platform::Animation::duration(kAnimationMs),
        [self, from](qreal t) {
            if (self && self->m_menuTableView)
                self->m_menuTableView->setGeometry(from.adjusted(0, 0, 0, -int(from.height() * t)));
        },
        [self] {
            if (!self)
                return;
            // Once hidden and detached, the list no longer covers the host; the next open
            // reparents it.
            self->m_menuTableView->hide();
            self->m_menuTableView->setParent(nullptr);
            self->turnArrow();
        });
}

void DMDropDownMenu::closeOtherJRView()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    // Only direct children of the same parent are checked, so menus nested deeper in the host are
    // left as they are.
    for (DMDropDownMenu* other : host->findChildren<DMDropDownMenu*>(Qt::FindDirectChildrenOnly)) {
        if (other != this && other->isOpen())
            other->close(true);
    }
}

void DMDropDownMenu::didSelectRow(int row)
{
    if (row < 0 || row >= m_listArr.size())
        return;
    // The list is open when one of its rows is clicked, so this tap closes it before the new text
    // is shown.
    tapAction();
    m_curText->setText(m_listArr.at(row));
    // The delegate is held weakly and may already be gone, in which case nobody is told.
    if (DMDropDownMenuDelegate* delegate = m_delegate.get())
        delegate->selectIndex(row, this);
}
