// The own arrears page of the arrears container: lists the account's arrears and pays the ticked ones.
// Opens nothing (the password sheet comes up over it).
#include "orders/LMPersonalSuppViewController.h"

#include "platform/NotificationCenter.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "ui/RequestProgress.h"

LMPersonalSuppViewController::LMPersonalSuppViewController(QWidget* parent)
    : LMArrearsSuppPage(parent)
{
    setObjectName(QStringLiteral("personalSupp"));
}

void LMPersonalSuppViewController::viewDidLoad()
{
    LMArrearsSuppPage::viewDidLoad();
    initView();
    // The first page of up to kPageSize orders is asked for as soon as the view is built. initView
    // runs first so that the list and its foot exist when the answer arrives.
    requestList(0, kPageSize);
    // After the proxy page pays, it posts "reloadPersonal", and this page then reloads with the
    // progress indicator.
    observe(QStringLiteral("reloadPersonal"), [this] { reloadData(); });
}

void LMPersonalSuppViewController::initView()
{
    // The foot bar is 40 units of the height scale, and the table takes the rest above it. The
    // foot starts at table.bottom() + 1 because QRect's bottom is the last row inside.
    const double bar = 40 * LMDevice::screenBLWithHeight();
    const QRect table(0, 0, width(), qRound(height() - bar));
    auto* foot = new QWidget(this);
    foot->setGeometry(0, table.bottom() + 1, width(), qRound(bar));
    initList(table, foot, QStringLiteral("支付"));
    const double w = m_widthBL;
    const int barHeight = foot->height();
    QPushButton* all = selectAllBtn();
    all->move(qRound(10 * w), (barHeight - all->height()) / 2);
    auto* label = foot->findChild<QLabel*>(QStringLiteral("selectAllLabel"));
    label->setGeometry(all->geometry().right() + 1 + qRound(3 * w), all->y(), 50, all->height());
    const int payWidth = qRound(100 * w);
    // The total fills the gap between the select-all label and the pay button, which is 100w wide
    // at the right edge.
    totalLabel()->setGeometry(label->geometry().right() + 1, 0, width() - payWidth - label->geometry().right() - 1,
                              barHeight);
    totalLabel()->setAlignment(Qt::AlignCenter);
    payBtn()->setGeometry(width() - payWidth, 0, payWidth, barHeight);
}

void LMPersonalSuppViewController::requestList(int page, int pagesize)
{
    const QJsonObject params{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()},
                             {QStringLiteral("draw"), QStringLiteral("0")},
                             {QStringLiteral("start"), QString::number(page)},
                             {QStringLiteral("length"), QString::number(pagesize)}};
    // The latest list asked for is the one shown: an answer to an earlier request is dropped.
    m_list = requestRecordList(
        params, [this](QList<ArrearsModel> rows) { setRows(std::move(rows)); },
        [this](const QString& explain) { toast(explain); });
}

void LMPersonalSuppViewController::reloadData()
{
    requestList(0, kPageSize);
    RequestProgress::show(m_list);
}

QJsonObject LMPersonalSuppViewController::paymentBody(const QString& password) const
{
    return selection().paymentBody(ArrearsSelection::Payer::Own, LMLocalDataGet::shared().account(), password);
}

QString LMPersonalSuppViewController::nothingTickedAtSubmission() const
{
    return QStringLiteral("请先选择补交记录");
}

void LMPersonalSuppViewController::paid()
{
    // The proxy page is told to reload its search; this page then asks again for up to
    // kPageSizeAfterPayment orders.
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadProxy"));
    requestList(0, kPageSizeAfterPayment);
}
