// Convenient payment: the password-free limit and the automatic-deduction switch.
// Opens the password-free screen.
#include "wallet/LMPersonalSafeViewController.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QMouseEvent>

#include "platform/NavigationController.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"
#include "ui/RequestProgress.h"
#include "wallet/LMPersonalFreeViewController.h"

namespace {

const char* const kRowProperty = "row";

// A row that reports a press on itself; the table's selection.
class SafeCell : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onTap && rect().contains(event->position().toPoint()))
            onTap();
        event->accept();
    }
};

// Plain text, so server values are not read as markup. color is six hex digits without the leading
// #.
QLabel* cellText(const QString& text, const QString& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    label->setStyleSheet(QStringLiteral("QLabel { color: #%1; background: transparent; }").arg(color));
    return label;
}

// A one-pixel #ececec rule across the given width; toRect rounds its fractional y to whole pixels.
QWidget* line(QWidget* parent, double y, int width)
{
    auto* rule = new QWidget(parent);
    rule->setStyleSheet(QStringLiteral("background: #ececec;"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setGeometry(QRectF(0, y, width, 1).toRect());
    return rule;
}

} // namespace

LMPersonalSafeViewController::LMPersonalSafeViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

QString LMPersonalSafeViewController::checkboxImageName(bool on)
{
    return on ? QStringLiteral("my/checkboxFront") : QStringLiteral("my/checkboxNo");
}

void LMPersonalSafeViewController::viewDidLoad()
{
    // Shown here and on every appearance, because the password-free screen hides the bar.
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, false);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("便捷支付"));
    LMAccountScreens::setBackground(this, QStringLiteral("f4f4f4"));
    m_scaleWidth = LMDevice::screenBLWithWidth();
    m_cellHeight = 48 * m_scaleWidth;
    m_contentY = 0;

    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // Rows hang in this view from 10f down; reloadTable fills it.
    m_contentView->setGeometry(QRectF(0, 10 * m_scaleWidth, width(), m_cellHeight).toRect());
    m_contentView->show();
}

void LMPersonalSafeViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, false);
    loadData();
}

void LMPersonalSafeViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 30);
}

bool LMPersonalSafeViewController::isAutoOn() const
{
    // False until the state arrives. After that, isAuto is read by the same rules as the
    // password-free switch, so "1" is on and "0" is off.
    return m_getFree && LMPersonalFreeViewController::textBoolValue(m_getFree->isAuto);
}

void LMPersonalSafeViewController::loadData()
{
    // Each appearance asks again: only the latest answer counts.
    m_state = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/get_no_pay_money"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // Anything but a dictionary reads as an empty state.
            m_getFree = LMGetFreePayPass::initWithData(data.toObject());
            reloadTable();
        },
        [this](const QString& explain) { showToast(explain); });
}

void LMPersonalSafeViewController::reloadTable()
{
    if (!m_contentView)
        return;
    // Only direct children are rows. Each is hidden now and deleted once control returns to the
    // event loop.
    const auto old = m_contentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* cell : old) {
        cell->hide();
        cell->deleteLater();
    }
    for (int row = 0; row < numberOfRows(); ++row) {
        QWidget* cell = cellForRow(row);
        cell->setParent(m_contentView);
        // Rows stack at whole pixels: with f 1, row 0 sits at y 0 and row 1 at y 48.
        cell->move(0, qRound(row * m_cellHeight));
        cell->show();
    }
}

QWidget* LMPersonalSafeViewController::cellForRow(int row)
{
    const double f = m_scaleWidth;
    const int w = width();
    // Made with no parent; reloadTable places it in the content view.
    auto* cell = new SafeCell;
    cell->setObjectName(QStringLiteral("personalSafeTableViewCell"));
    cell->setProperty(kRowProperty, row);
    cell->setStyleSheet(QStringLiteral("#personalSafeTableViewCell { background: #ffffff; }"));
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->resize(w, qRound(m_cellHeight));
    line(cell, -0.5, w);
    line(cell, m_cellHeight - 0.5, w);

    if (row == 0) {
        QLabel* text = cellText(QStringLiteral("小额免密支付"), QStringLiteral("7f7f7f"), cell);
        text->setObjectName(QStringLiteral("textLabel"));
        text->setGeometry(QRectF(15 * f, 0, w / 2.0, m_cellHeight).toRect());
        // Before the state arrives the detail reads "(null)元/笔".
        const QString money = m_getFree ? m_getFree->freeMoney : QStringLiteral("(null)");
        QLabel* detail = cellText(QStringLiteral("%1元/笔").arg(money), QStringLiteral("8e8e93"), cell);
        detail->setObjectName(QStringLiteral("detailTextLabel"));
        detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Example with width 375 and f 1: the detail spans x 187.5 to 341, right-aligned, which
        // leaves room for the arrow at 349–365.
        detail->setGeometry(QRectF(w / 2.0, 0, w / 2.0 - 34 * f, m_cellHeight).toRect());
        QLabel* disclosure = cellText(QStringLiteral("›"), QStringLiteral("c7c7cc"), cell);
        disclosure->setObjectName(QStringLiteral("accessory"));
        disclosure->setGeometry(QRectF(w - 26 * f, 0, 16 * f, m_cellHeight).toRect());
        QPointer<LMPersonalSafeViewController> self(this);
        // The tap checks that the screen still exists before selecting.
        cell->onTap = [self] {
            if (self)
                self->didSelectRow(0);
        };
    } else if (row == 1) {
        QLabel* text = cellText(QStringLiteral("自动扣费"), QStringLiteral("7f7f7f"), cell);
        text->setObjectName(QStringLiteral("textLabel"));
        text->setGeometry(QRectF(15 * f, 0, w / 2.0, m_cellHeight).toRect());
        auto* box = new QPushButton(cell);
        box->setObjectName(QStringLiteral("autoPayButton"));
        box->setFlat(true);
        box->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
        box->setGeometry(QRectF(w - 46 * f, 9 * f, 30 * f, 30 * f).toRect());
        box->setIconSize(box->size());
        // The box starts from the stored state, not from its own "selected" property.
        const QString image = checkboxImageName(isAutoOn());
        box->setProperty("imageName", image);
        box->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(image));
        QPointer<QPushButton> sender(box);
        // A QPointer is passed, so a deleted box makes autoPayAction return at once.
        connect(box, &QPushButton::clicked, this, [this, sender] { autoPayAction(sender); });
    }
    return cell;
}

void LMPersonalSafeViewController::didSelectRow(int row)
{
    if (row != 0)
        return;
    // A new password-free screen for each tap, handed the state as last fetched or as updated by
    // autoPayAction.
    m_safeAvoidPassView = new LMPersonalFreeViewController;
    if (m_getFree)
        m_safeAvoidPassView->setUserFreeMoney(*m_getFree);
    enterViewAction(m_safeAvoidPassView);
}

void LMPersonalSafeViewController::autoPayAction(QPushButton* sender)
{
    // Taps while a change is pending are ignored.
    if (!sender || m_autoPay.isActive())
        return;
    // The box flips at once; the image follows the server's answer.
    sender->setProperty("selected", !sender->property("selected").toBool());
    // The stored state, not the box, picks the endpoint. Example: isAuto "1" calls
    // close_auto_charging; on success it shows the empty box, toasts and stores "0", so the next
    // tap calls set_auto_charging.
    const bool on = isAutoOn();
    const QPointer<QPushButton> box(sender);
    const auto setImage = [box](bool checked) {
        if (!box)
            return;
        const QString image = checkboxImageName(checked);
        box->setProperty("imageName", image);
        box->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(image));
    };
    m_autoPay = LMServerDataRequest::shared().requestWithMethod(
        on ? QStringLiteral("/overage/close_auto_charging") : QStringLiteral("/overage/set_auto_charging"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, LMRequestTypeGET,
        [this, on, setImage](const QJsonValue&, int, const QString&) {
            setImage(!on);
            showToast(on ? QStringLiteral("关闭自动扣费成功！") : QStringLiteral("开启自动扣费成功！"));
            // Kept in step so the next tap picks the other endpoint without a reload.
            if (m_getFree)
                m_getFree->isAuto = on ? QStringLiteral("0") : QStringLiteral("1");
        },
        [this, on](const QString&) {
            // On failure the image and the stored state stay as they were; only the toast reports
            // it.
            showToast(on ? QStringLiteral("关闭自动扣费失败！") : QStringLiteral("开启自动扣费失败！"));
        });
    RequestProgress::show(m_autoPay);
}
