// The message centre: stored push alerts and the replies to the user's complaints, on two lists under a
// segmented title. It opens no other screen.
#include "personal/LMMoreServerMsgViewController.h"

#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

#include "orders/LMArrearsSuppViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "personal/LMPushMsgForBackPayView.h"
#include "personal/LMPushMsgForRenewView.h"
#include "personal/LMSysMsgView.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/LocalMsgManager.h"
#include "ui/SegmentedControl.h"
#include "ui/SwipeRow.h"

namespace {

// Gap above the first push row in points.
constexpr double kFirstHeader = 10;
// Near-zero gap above every later push row.
constexpr double kOtherHeader = 0.1;
// Space under each stored push row.
constexpr double kPushFooter = 10;
// Every stored message gets this height. Heights are kept as texts in the same lists as the card
// rows' heights.
const char* const kPushRowHeight = "70";
// Dynamic property holding a stored-message row's index into m_pushMsgMutArray. Only rows that
// carry it count as stored-message rows.
const char* const kSectionProperty = "section";

QColor hex(const char* text)
{
    return LMTool::sharedServer().colorWithHexString(QString::fromLatin1(text));
}

// Sets the window colour in the palette and turns on auto-fill, which is needed for the colour to
// be painted.
void fill(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The content widget is not resized with the area; the reload methods set its size from the rows
// they place. The viewport is painted grey, so gaps between rows show grey.
QScrollArea* table(QWidget* parent, const char* name, int tag)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QLatin1String(name));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("%1Content").arg(QLatin1String(name)));
    area->setWidget(content);
    platform::setTag(area, tag);
    fill(area->viewport(), hex("ececec"));
    return area;
}

QLabel* cellLabel(QWidget* parent, int tag, const QString& text, double fontSize)
{
    auto* label = new QLabel(parent);
    platform::setTag(label, tag);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    return label;
}

// The text as it fits in two lines of that width, the second ending in "…" when more would follow.
QString twoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<QPair<int, int>> lines; // start, length
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
        if (lines.size() > 2)
            break;
    }
    layout.endLayout();
    if (lines.size() <= 2)
        return text;
    const QString first = text.mid(lines[0].first, lines[0].second);
    const QString rest = text.mid(lines[1].first).simplified();
    return first + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace

LMMoreServerMsgViewController::LMMoreServerMsgViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// Falls back to the screen height while the view has no height yet, as before it is laid out.
int LMMoreServerMsgViewController::viewHeight() const
{
    return height() > 0 ? height() : platform::Config::shared().screenSize().height();
}

// Order matters here. The tables must exist before the stored messages fill the push table, and
// before the complaint reply can fill the system table.
void LMMoreServerMsgViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();

    fill(this, hex("ececec"));
    m_scaleWidth = LMDevice::screenBLWithWidth();
    // Content starts under the status bar and the navigation bar.
    m_contentY = statusHeight() + naviBarHeight();

    createTitleSegmented();
    createPushMsgTableView();
    createSysMsgTableView();

    const QJsonArray messages = LocalMsgManager::getLocalMsgManager().getMessages().toArray();
    for (const QJsonValue& message : messages) {
        m_pushMsgMutArray.append(message);
        // Each stored message gets its height at the same index, so the two lists stay in step.
        m_pushMsgCellHeightMutArray.append(QString::fromLatin1(kPushRowHeight));
    }
    reloadPushTable();

    // The page numbers are not sent; see requestSysMsg.
    requestSysMsg(0, 100);
}

void LMMoreServerMsgViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void LMMoreServerMsgViewController::createTitleSegmented()
{
    m_segmented = new SegmentedControl({QStringLiteral("消息推送"), QStringLiteral("系统消息")}, this);
    m_segmented->setObjectName(QStringLiteral("titleSegmented"));
    // The segmented control sits in the navigation-bar strip, with 60-point side insets and 6
    // points above and below.
    m_segmented->setGeometry(QRectF(60 * m_scaleWidth, statusHeight() + 6 * m_scaleWidth, width() - 120 * m_scaleWidth,
                                    naviBarHeight() - 12 * m_scaleWidth)
                                 .toRect());
    m_segmented->setBackgroundColor(hex("2da6ec"));
    m_segmented->setTintColor(hex("ffffff"));
    connect(m_segmented, &SegmentedControl::valueChanged, this, &LMMoreServerMsgViewController::segmentedSelectChange);
    m_segmented->show();
    m_segmented->raise();
}

void LMMoreServerMsgViewController::createPushMsgTableView()
{
    m_tableView_pushMsg = table(this, "tableView_pushMsg", kPushTableTag);
    const int screenHeight = platform::Config::shared().screenSize().height();
    m_tableView_pushMsg->setGeometry(QRectF(0, m_contentY, width(), screenHeight - 64).toRect());
    m_tableView_pushMsg->show();
}

void LMMoreServerMsgViewController::createSysMsgTableView()
{
    m_tableView_sysMsg = table(this, "tableView_sysMsg", kSysTableTag);
    m_tableView_sysMsg->setGeometry(QRectF(0, m_contentY, width(), viewHeight() - m_contentY).toRect());
    m_tableView_sysMsg->hide();
}

// Index 0 shows the push list and 1 the system list. Any other index hides both.
void LMMoreServerMsgViewController::segmentedSelectChange(int index)
{
    m_tableView_pushMsg->setVisible(index == 0);
    m_tableView_sysMsg->setVisible(index == 1);
}

// Returns only stored-message rows, sorted by section. Card cells are plain widgets, and rows
// being deleted have lost the property, so neither is returned.
QList<SwipeRow*> LMMoreServerMsgViewController::pushRows() const
{
    QList<SwipeRow*> rows;
    if (!m_tableView_pushMsg)
        return rows;
    const auto children = m_tableView_pushMsg->widget()->findChildren<SwipeRow*>(Qt::FindDirectChildrenOnly);
    for (SwipeRow* row : children) {
        if (row->property(kSectionProperty).isValid())
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](SwipeRow* a, SwipeRow* b) {
        return a->property(kSectionProperty).toInt() < b->property(kSectionProperty).toInt();
    });
    return rows;
}

// Rebuilds every stored-message row from the lists, then places the card rows after them. Example
// with two stored messages: the first row is at 10, and the second at 10 + 70 + 10 + 0.1 = 90.1.
void LMMoreServerMsgViewController::reloadPushTable()
{
    QWidget* content = m_tableView_pushMsg->widget();
    for (SwipeRow* row : pushRows()) {
        // A row that is going away must not be found again before it is deleted.
        row->setProperty(kSectionProperty, QVariant());
        row->hide();
        // Deletion is deferred; hiding keeps the old row from showing until then.
        row->deleteLater();
    }
    const int rowWidth = m_tableView_pushMsg->width();
    const double labelWidth = platform::Config::shared().screenSize().width() - 20 * m_scaleWidth;
    double y = 0;
    for (int section = 0; section < m_pushMsgMutArray.size(); ++section) {
        const QJsonObject message = m_pushMsgMutArray.at(section).toObject();
        // A missing height reads as 0.
        const double rowHeight = m_pushMsgCellHeightMutArray.value(section).toDouble();
        y += section == 0 ? kFirstHeader : kOtherHeader;

        auto* row = new SwipeRow(content);
        row->setObjectName(QStringLiteral("pushMsgTableViewCell"));
        row->setProperty(kSectionProperty, section);
        row->setGeometry(QRectF(0, y, rowWidth, rowHeight).toRect());
        fill(row->contentView(), Qt::white);
        // "删除" is the only right button, so it arrives as index 0.
        row->addRightUtilityButton(QStringLiteral("删除"), QColor(Qt::red));
        const QString messageText = message.value(QStringLiteral("message")).toString();
        QLabel* text = cellLabel(row->contentView(), kPushMessageLabelTag, messageText, 15);
        text->setWordWrap(true);
        // The label keeps word wrap, but gets the two-line cut text worked out for its width.
        text->setText(twoLines(messageText, text->font(), qRound(labelWidth)));
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setGeometry(QRectF(10 * m_scaleWidth, 5, labelWidth, 40).toRect());
        QLabel* time =
            cellLabel(row->contentView(), kPushTimeLabelTag, message.value(QStringLiteral("time")).toString(), 13);
        QPalette palette = time->palette();
        palette.setColor(QPalette::WindowText, QColor(127, 127, 127));
        time->setPalette(palette);
        // The time line is drawn 10 points high on the phone and overflows it; here it gets the room its font needs.
        time->setGeometry(QRectF(10 * m_scaleWidth, 45, labelWidth, 20).toRect());
        // The handler gets the row through a guarded pointer, so a row that has already been
        // destroyed is never passed on.
        QPointer<SwipeRow> cell(row);
        connect(row, &SwipeRow::rightUtilityButtonTriggered, this, [this, cell](int index) {
            if (cell)
                swipeableTableViewCell(cell, index);
        });
        row->show();
        // The next row starts after this row and its footer; the next header gap is added at the
        // top of the loop.
        y += rowHeight + kPushFooter;
    }
    y = layoutPushCardRows(y);
    // Rounds up so the last row is never clipped.
    content->resize(rowWidth, qCeil(y));
}

// Any button other than the first, or a row without a valid section, is ignored.
void LMMoreServerMsgViewController::swipeableTableViewCell(SwipeRow* cell, int index)
{
    if (index != 0 || !cell)
        return;
    const int section = cell->property(kSectionProperty).toInt();
    if (section < 0 || section >= m_pushMsgMutArray.size())
        return;
    const QString messageid = m_pushMsgMutArray.at(section).toObject().value(QStringLiteral("messageid")).toString();
    // The message is removed from the local store first, by its id. The lists change only once
    // that succeeds.
    if (!LocalMsgManager::getLocalMsgManager().deleteMessage(messageid)) {
        // The row stays, so that what the list shows is what the store holds.
        qCWarning(lcSystemLog).noquote() << QStringLiteral("message %1 could not be deleted; kept").arg(messageid);
        return;
    }
    // Both lists lose the same index, so the stored messages' heights stay aligned. Card heights
    // follow them at indices from the stored count.
    m_pushMsgMutArray.removeAt(section);
    m_pushMsgCellHeightMutArray.removeAt(section);
    // The rebuild numbers the sections again from 0.
    reloadPushTable();
}

// Only the account is sent as userCode.
void LMMoreServerMsgViewController::requestSysMsg(int page, int pagesize)
{
    Q_UNUSED(page);
    Q_UNUSED(pagesize);
    const QJsonObject params{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}};
    // The handle to the request is kept in m_sysMsgList.
    m_sysMsgList = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/complain/list"), params, LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // Anything but a list reads as no complaints; elements that are not objects are skipped.
            const QJsonArray list = data.toArray();
            for (const QJsonValue& element : list) {
                if (!element.isObject())
                    continue;
                const LMSysMsgForAnswer record = LMSysMsgForAnswer::initWithData(element.toObject());
                insertSysMsgToTableView(&record);
            }
            // The list is sized before the rows are laid out, so layout uses the new width.
            updateSysMsgTableViewFrame();
            reloadSysTable();
        },
        [this](const QString& explain) { LMTool::sharedServer().showNSStringWithContentView(this, explain, 50); });
}

void LMMoreServerMsgViewController::insertSysMsgToTableView(const LMSysMsgForAnswer* record)
{
    if (!record)
        return;
    // The bubble is built in a 300-high frame, then takes the height it reports for itself.
    const QRectF frame(5 * m_scaleWidth, 5 * m_scaleWidth, width() - 10 * m_scaleWidth, 300);
    LMSysMsgView* bubble = LMSysMsgView::initCustomView(frame.toRect(), record);
    if (!bubble)
        return;
    bubble->setGeometry(QRectF(frame.x(), frame.y(), frame.width(), bubble->height()).toRect());
    m_sysMsgViewMutArray.append(bubble);
    // The row height is the bubble's height plus 10 points, written with "%f". For example, 120
    // becomes "130.000000".
    m_sysMsgCellHeightMutArray.append(QString::asprintf("%f", bubble->height() + 10 * m_scaleWidth));
    insertSysRow(int(m_sysMsgViewMutArray.size()) - 1);
}

void LMMoreServerMsgViewController::insertSysRow(int index)
{
    // Moving the bubble into the cell keeps its frame, so it sits 5 points in from the cell's top
    // and left.
    auto* cell = new QWidget(m_tableView_sysMsg->widget());
    cell->setObjectName(QStringLiteral("sysMsgTableViewCell"));
    fill(cell, hex("ececec"));
    if (LMSysMsgView* bubble = m_sysMsgViewMutArray.value(index)) {
        const QRect frame = bubble->geometry();
        bubble->setParent(cell);
        bubble->setGeometry(frame);
        bubble->show();
    }
    // The index passed in is the new last one, so the cell lands at the end in the same order as
    // the two lists.
    m_sysCells.insert(index, cell);
}

void LMMoreServerMsgViewController::updateSysMsgTableViewFrame()
{
    m_sysScrollEnabled = fitTableFrame(m_tableView_sysMsg, m_sysMsgCellHeightMutArray);
}

// Sizes the table to its rows while they fit, and to the remaining room when they don't. Example:
// with 600 points of room, three rows of 130 give a 390-high table with no scrolling, and five
// give a 600-high table that scrolls. Header and footer gaps are not counted in the sum.
bool LMMoreServerMsgViewController::fitTableFrame(QScrollArea* table, const QStringList& rowHeights)
{
    double sum = 0;
    for (const QString& rowHeight : rowHeights)
        sum += rowHeight.toDouble();
    const double room = viewHeight() - m_contentY;
    const bool scrolls = sum > room;
    table->setGeometry(QRectF(0, m_contentY, width(), scrolls ? room : sum).toRect());
    table->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    table->verticalScrollBar()->setEnabled(scrolls);
    return scrolls;
}

void LMMoreServerMsgViewController::reloadSysTable()
{
    QWidget* content = m_tableView_sysMsg->widget();
    const int rowWidth = m_tableView_sysMsg->width();
    double y = 0;
    // System rows are stacked with no gaps.
    for (int row = 0; row < m_sysCells.size(); ++row) {
        const double rowHeight = m_sysMsgCellHeightMutArray.value(row).toDouble();
        if (QWidget* cell = m_sysCells.at(row)) {
            cell->setGeometry(QRectF(0, y, rowWidth, rowHeight).toRect());
            cell->show();
        }
        y += rowHeight;
    }
    content->resize(rowWidth, qCeil(y));
}

void LMMoreServerMsgViewController::insertPushMsgForRenewToTableView(const LMPushMsgForRenew* record)
{
    // Loading the view first makes sure the tables exist, and that the stored messages' heights
    // come before this card's height.
    loadViewIfNeeded();
    const QRectF frame(5 * m_scaleWidth, 0, width() - 10 * m_scaleWidth, 300);
    if (LMPushMsgForRenewView* card = LMPushMsgForRenewView::initCustomView(frame.toRect(), record)) {
        card->setDelegate(this);
        insertPushCard(card, card->height());
    }
}

void LMMoreServerMsgViewController::insertPushMsgForBackPayToTableView(const LMPushMsgForBackPay* record)
{
    loadViewIfNeeded();
    const QRectF frame(5 * m_scaleWidth, 0, width() - 10 * m_scaleWidth, 300);
    if (LMPushMsgForBackPayView* card = LMPushMsgForBackPayView::initCustomView(frame.toRect(), record)) {
        card->setDelegate(this);
        insertPushCard(card, card->height());
    }
}

// Each card's height plus 5 points is appended after all stored-message heights. Its cell holds
// the card at the card's own position, and the full rebuild places it.
void LMMoreServerMsgViewController::insertPushCard(QWidget* card, double cardHeight)
{
    card->resize(card->width(), qRound(cardHeight));
    // Heights of stored messages come first, one per section, then those of the cards in card order.
    m_pushMsgCellHeightMutArray.append(QString::asprintf("%f", cardHeight + 5 * m_scaleWidth));
    m_pushMsgViewMutArray.append(card);
    auto* cell = new QWidget(m_tableView_pushMsg->widget());
    cell->setObjectName(QStringLiteral("pushMsgCardCell"));
    const QPoint at = card->pos();
    card->setParent(cell);
    card->move(at);
    card->show();
    m_pushCardCells.append(cell);
    reloadPushTable();
}

// Card row k takes its height from index stored + k. With two stored messages, the first card
// reads index 2.
double LMMoreServerMsgViewController::layoutPushCardRows(double y)
{
    const int rowWidth = m_tableView_pushMsg->width();
    const qsizetype stored = m_pushMsgMutArray.size();
    for (qsizetype row = 0; row < m_pushCardCells.size(); ++row) {
        const double rowHeight = m_pushMsgCellHeightMutArray.value(stored + row).toDouble();
        if (QWidget* cell = m_pushCardCells.at(row)) {
            cell->setGeometry(QRectF(0, y, rowWidth, rowHeight).toRect());
            cell->show();
        }
        y += rowHeight;
    }
    return y;
}

void LMMoreServerMsgViewController::updatePushMsgTableViewFrame()
{
    // Sizes the push table from every height in the list, cards included.
    m_pushScrollEnabled = fitTableFrame(m_tableView_pushMsg, m_pushMsgCellHeightMutArray);
}

void LMMoreServerMsgViewController::LMPushMsgForRenewView_didRenew(const LMPushMsgForRenew&)
{
    pushRenewalScreen();
}

void LMMoreServerMsgViewController::pushRenewalScreen()
{
    // A new renewal screen given no order: it shows an empty renewal and sends nothing.
    if (platform::NavigationController* navigation = navigationController())
        navigation->pushViewController(new LMParkingPayViewController, true);
}

// Opens the arrears screen without passing the message it came from.
void LMMoreServerMsgViewController::LMPushMsgForBackPayView_didRenew(const LMPushMsgForBackPay&)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(new LMArrearsSuppViewController, true);
}
