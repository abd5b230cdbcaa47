// The personal centre: avatar, nickname and phone of the driver, refreshed on every appearance.
// Opens personal information, account management, plate binding, the parking lists, password-free payment and
// complaints.
#include "personal/LMMyPageViewController.h"

#include <QPainter>

#include "orders/LMParkingListViewController.h"
#include "personal/LMMyPageAvatar.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "personal/LMPersonalInfoViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"
#include "ui/LMAccountScreens.h"
#include "wallet/LMPersonalFreeViewController.h"

namespace {

// The text is plain, so a nickname holding markup is shown as written. The label is white on a
// transparent background so that it sits on the header's blue.
QLabel* whiteLabel(QWidget* parent, const char* name, double fontSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    label->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A grid cell: its picture at natural size 15 points from the top, the title under it, and thin grey
// lines along its right edge and, in the top row, its bottom edge.
class GridCell : public QPushButton
{
public:
    // The picture is loaded from the bundle once, here, and not on each paint.
    GridCell(const QString& image, const QString& title, bool topRow, QWidget* parent)
        : QPushButton(parent)
        , m_picture(LMTool::sharedServer().getImageFromTBBundleWithImageName(image))
        , m_title(title)
        , m_topRow(topRow)
    {
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(title);
        setFont(LMTool::sharedServer().fontsCustomWithSize(15, 0));
    }
    QString title() const { return m_title; }

protected:
    // The cell paints itself fully and ignores the button style. While it is held down, a faint
    // dark overlay marks the press.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (isDown())
            painter.fillRect(rect(), QColor(0, 0, 0, 20));
        // When the picture is null, the size stays empty, so the title moves up to y 20.
        QSizeF size;
        if (!m_picture.isNull()) {
            size = m_picture.deviceIndependentSize();
            painter.drawPixmap(QRectF((width() - size.width()) / 2, 15, size.width(), size.height()), m_picture,
                               QRectF(m_picture.rect()));
        }
        painter.setFont(font());
        painter.setPen(Qt::black);
        // The title sits 5 below the picture: with a picture 40 high, its 25-high box starts at y
        // 60. Side insets of 5 keep long titles off the lines.
        painter.drawText(QRectF(5, 15 + size.height() + 5, width() - 10, 25), Qt::AlignCenter, m_title);
        const QColor line = QColor::fromRgbF(0.86f, 0.86f, 0.86f);
        // Every cell draws its right edge, so a line runs down the middle and down the right side
        // of the grid.
        painter.fillRect(QRectF(width() - 1, 0, 1, height()), line);
        if (m_topRow)
            painter.fillRect(QRectF(0, height() - 1, width(), 1), line);
    }

private:
    QPixmap m_picture;
    QString m_title;
    bool m_topRow;
};

} // namespace

LMMyPageViewController::LMMyPageViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// The order is significant: an item's index is the case it reaches in didSelectItem, and the first
// two items form the top row.
const QList<QVariantMap>& LMMyPageViewController::collectArray()
{
    static const QList<QVariantMap> items{
        {{QStringLiteral("image"), QStringLiteral("my/button_plate")},
         {QStringLiteral("title"), QStringLiteral("车牌绑定")}},
        {{QStringLiteral("image"), QStringLiteral("my/button_listing")},
         {QStringLiteral("title"), QStringLiteral("停车清单")}},
        {{QStringLiteral("image"), QStringLiteral("my/button_safeset")},
         {QStringLiteral("title"), QStringLiteral("便捷支付")}},
        {{QStringLiteral("image"), QStringLiteral("my/button_complain")},
         {QStringLiteral("title"), QStringLiteral("投诉建议")}},
    };
    return items;
}

void LMMyPageViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("个人中心"));
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));

    // The scale factors are kept for createHeadView, which reads them along with the two heights
    // set here.
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    m_headHeight = m_heightBL * 160;
    m_footHeight = m_heightBL * 50;

    // The page is one white section: the header above the grid.
    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("tableview"));
    LMAccountScreens::setBackground(table, QStringLiteral("ffffff"));
    table->setGeometry(rect());
    m_headView = createHeadView();
    m_headView->setParent(table);
    m_headView->move(0, 0);

    // Both sizes are derived from the scale factors. For example, at 1 and 1 they are 518 and 320,
    // the larger one is under 568, and the grid gets 518 - 64 - 160 = 294.
    const double screenHeight = 518.0 * m_heightBL;
    const double screenWidth = 320.0 * m_widthBL;
    double gridHeight = screenHeight - 64 - m_headHeight;
    // Only when the scaled size reaches 568 is the footer height also taken from the grid.
    if (qMax(screenHeight, screenWidth) >= 568)
        gridHeight -= m_footHeight;
    QWidget* grid = createCollectionView(gridHeight);
    grid->setParent(table);
    // The grid starts where the header ends, at the header height rounded.
    grid->move(0, qRound(m_headHeight));
}

QWidget* LMMyPageViewController::createHeadView()
{
    const double w = m_widthBL;
    const double h = m_heightBL;
    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("headView"));
    LMAccountScreens::setBackground(head, QStringLiteral("2da6ec"));
    head->resize(width(), qRound(m_headHeight));

    // The avatar's side follows the height factor only, so the avatar stays square when the two
    // factors differ.
    const double side = 66 * h;
    m_iconImage = new QLabel(head);
    m_iconImage->setObjectName(QStringLiteral("iconImage"));
    m_iconImage->setGeometry(QRectF(50 * w, 30 * h, side, side).toRect());
    // Half the side as laid out, rounded down: a radius past half the side is dropped, leaving a square.
    m_iconImage->setStyleSheet(
        QStringLiteral("background: rgb(97, 209, 236); border-radius: %1px;").arg(m_iconImage->width() / 2));

    // The name and phone column starts 25 * w right of the avatar and runs to the right edge.
    const double nameX = 50 * w + side + 25 * w;
    m_nameLabel = whiteLabel(head, "nameLabel", 15);
    m_nameLabel->setGeometry(QRectF(nameX, 30 * h + 20, width() - nameX, 20).toRect());
    m_phoneLabel = whiteLabel(head, "phoneLabel", 13);
    m_phoneLabel->setGeometry(QRectF(nameX, 30 * h + 40, width() - nameX, 20).toRect());

    // The two buttons share the width inside 40 * w margins. The second starts 1 to the left so
    // their borders overlap into one line: at width 320 they are 120 wide, at x 40 and 159.
    const double buttonWidth = (width() - 80 * w) / 2;
    const double buttonHeight = 35 * h;
    // The buttons' bottom edge sits 10 * h above the header's bottom.
    const double buttonY = m_headHeight - 10 * h - buttonHeight;
    m_userInfoButton = createHeadButton(1000, QStringLiteral("个人信息"), QStringLiteral("my/icon_personal"), head);
    m_userInfoButton->setObjectName(QStringLiteral("userInfoButton"));
    m_userInfoButton->setGeometry(QRectF(40 * w, buttonY, buttonWidth, buttonHeight).toRect());
    m_accountManageButton = createHeadButton(2000, QStringLiteral("账户管理"), QStringLiteral("my/icon_set"), head);
    m_accountManageButton->setObjectName(QStringLiteral("accountManageButton"));
    m_accountManageButton->setGeometry(QRectF(40 * w + buttonWidth - 1, buttonY, buttonWidth, buttonHeight).toRect());

    // The labels exist by now, so refreshHead fills them before the header is placed in the page.
    refreshHead();
    return head;
}

// The tag is copied into the click handler and also stored on the button. headButtonAction chooses
// the screen from that copy.
QPushButton* LMMyPageViewController::createHeadButton(int tag, const QString& title, const QString& icon,
                                                      QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    platform::setTag(button, tag);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(LMTool::sharedServer().fontsCustomWithSize(15, 0));
    button->setIcon(QIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(icon)));
    button->setStyleSheet(QStringLiteral("QPushButton { color: #ffffff; background: transparent; "
                                         "border: 1px solid #ffffff; }"
                                         "QPushButton:pressed { background: rgba(255, 255, 255, 40); }"));
    connect(button, &QPushButton::clicked, this, [this, tag] { headButtonAction(tag); });
    return button;
}

// The grid has two columns of cells 1 less than half the width and height. The 1-pixel gaps show
// the white section behind them.
QWidget* LMMyPageViewController::createCollectionView(double gridHeight)
{
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("collectionView"));
    grid->resize(width(), qRound(gridHeight));
    const double itemWidth = width() / 2.0 - 1;
    // With a grid 294 high, a cell is 146 high and the second row starts at y 147.
    const double itemHeight = gridHeight / 2 - 1;
    for (int item = 0; item < collectArray().size(); ++item) {
        const QVariantMap& entry = collectArray().at(item);
        auto* cell = new GridCell(entry.value(QStringLiteral("image")).toString(),
                                  entry.value(QStringLiteral("title")).toString(), item < 2, grid);
        cell->setObjectName(QStringLiteral("gridItem%1").arg(item));
        cell->setGeometry(
            QRectF((item % 2) * (itemWidth + 1), (item / 2) * (itemHeight + 1), itemWidth, itemHeight).toRect());
        // The item index is copied, so each cell reports its own position.
        connect(cell, &QPushButton::clicked, this, [this, item] { didSelectItem(item); });
        m_gridItems.append(cell);
    }
    return grid;
}

// The record is shared with the information screen opened from the header. The header is refreshed
// at once, or skipped if it is not built yet.
void LMMyPageViewController::setUserInfo(std::shared_ptr<LMUserInfo> userInfo)
{
    m_userInfo = std::move(userInfo);
    refreshHead();
}

void LMMyPageViewController::refreshHead()
{
    // Before createHeadView runs, there are no labels to fill, so the call returns without effect.
    if (!m_nameLabel)
        return;
    const LMUserInfo* user = m_userInfo.get();
    m_nameLabel->setText(LMMyPageAvatar::nickNameText(user));
    // The phone label falls back to the stored account when there is no record or its user code is
    // undefined.
    m_phoneLabel->setText(user && !user->userCode.isUndefined() ? ValueText::text(user->userCode)
                                                                : LMLocalDataGet::shared().account());
    // resolve may start a download and writes its X-Token into m_xtoken. Until the file exists,
    // the default picture is shown, and a later refresh reads the file.
    const QPixmap picture = LMMyPageAvatar::resolve(user, LMMyPageAvatar::defaultPicture(), m_xtoken);
    // The circle is cut to the label's laid-out width, which matches the side its radius was set
    // from.
    m_iconImage->setPixmap(LMMyPageAvatar::circular(picture, m_iconImage->width()));
}

void LMMyPageViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // Refreshing on each appearance shows an avatar that finished downloading, or a record changed
    // elsewhere, since the last time the page was shown.
    refreshHead();
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// The tags 1000 and 2000 are the ones given to the two header buttons. The information screen
// receives the same shared record.
void LMMyPageViewController::headButtonAction(int tag)
{
    if (tag == 1000) {
        auto* info = new LMPersonalInfoViewController;
        info->setUserInfo(m_userInfo);
        enterViewAction(info);
    } else if (tag == 2000) {
        enterViewAction(new LMPersonalAccountViewController);
    }
}

// The cases follow the order of collectArray; any other index opens nothing.
void LMMyPageViewController::didSelectItem(int item)
{
    switch (item) {
    case 0:
        enterViewAction(new LMPersonalPlateBindViewController);
        break;
    case 1:
        enterViewAction(new LMParkingListViewController);
        break;
    case 2:
        enterViewAction(new LMPersonalFreeViewController);
        break;
    case 3:
        enterViewAction(new LMPersonalComplainViewController);
        break;
    default:
        break;
    }
}
