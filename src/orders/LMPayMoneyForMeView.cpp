/*
 * Builds one arrears record as a white widget of absolutely placed labels: a right-aligned date
 * header over a grey rule, a tick image, the amount line, then text lines whose count depends on
 * the fold state. The fold state lives only in the fold button's "selected" property. A tap flips
 * that property and reports the new state to the weak delegate. The view never lays itself out
 * again, so the delegate has to build a replacement with initCustomView. build runs once, from
 * initCustomView, and leaves the finished height in m_height for the caller's cell sizing.
 */
#include "orders/LMPayMoneyForMeView.h"

#include "services/LMDevice.h"
#include "services/LMTool.h"

namespace {

// Up to and including 60 minutes stays in minutes; above that it splits into whole hours and the
// rest. For example, 230 gives "3小时50分钟", 60 gives "60分钟" and 120 gives "2小时0分钟".
QString minutesText(long minutes, const char* prefix)
{
    if (minutes <= 60)
        return QStringLiteral("%1%2分钟").arg(QString::fromUtf8(prefix)).arg(minutes);
    return QStringLiteral("%1%2小时%3分钟").arg(QString::fromUtf8(prefix)).arg(minutes / 60).arg(minutes % 60);
}

QString plainColor(const QString& hex)
{
    return QStringLiteral("QLabel { color: #%1; background: transparent; }").arg(hex);
}

} // namespace

LMPayMoneyForMeView::LMPayMoneyForMeView(const LMPayMoneyOrder& content, QWidget* parent)
    : QWidget(parent)
    , m_payMoneyOrder(content)
{}

// The order is copied into the view, so later changes to *content do not reach it. Only the
// frame's position and width are used; build sets the height from the lines it lays out. The third
// argument is handed to build as its unfolded flag, so true adds the four extra lines.
LMPayMoneyForMeView* LMPayMoneyForMeView::initCustomView(const QRect& frame, const LMPayMoneyOrder* content,
                                                         bool isFold, QWidget* parent)
{
    if (!content)
        return nullptr;
    auto* view = new LMPayMoneyForMeView(*content, parent);
    view->setObjectName(QStringLiteral("payMoneyForMeView"));
    view->setGeometry(frame);
    view->build(frame.width(), isFold);
    return view;
}

// Example: 230 and 100 minutes give "泊车收费时长：3小时50分钟    超时长1小时40分钟".
QString LMPayMoneyForMeView::durationText(long buyParkTime, long outParkTime)
{
    return minutesText(buyParkTime, "泊车收费时长：") + QStringLiteral("    ") + minutesText(outParkTime, "超时长");
}

// For "20160315083000", indexes 0 to 3 give "03", "15", "08" and "30"; past the end, mid returns
// fewer characters or an empty string.
QString LMPayMoneyForMeView::timePart(const QString& time, int index)
{
    // Characters 5-6, 7-8, 9-10 and 11-12: month, day, hour, minute.
    return time.mid(4 + 2 * index, 2);
}

QLabel* LMPayMoneyForMeView::labelModel(const QRectF& frame, const QString& titleColor)
{
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
    label->setStyleSheet(plainColor(titleColor));
    label->setGeometry(frame.toRect());
    return label;
}

// w is the screen scale factor: offsets mostly scale with it, while text lines stay 14 pixels
// tall. Every line sits on the row grid of lineFrame, so the view's height follows from the number
// of text lines.
void LMPayMoneyForMeView::build(int width, bool unfolded)
{
    const double w = LMDevice::screenBLWithWidth();
    const LMPayMoneyOrder& order = m_payMoneyOrder;
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* header = new QLabel(this);
    header->setObjectName(QStringLiteral("header"));
    header->setTextFormat(Qt::PlainText);
    header->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->setFont(LMTool::sharedServer().fontsCustomWithSize(15, 0));
    header->setStyleSheet(plainColor(QStringLiteral("7f7f7f")));
    header->setText(QStringLiteral("%1月%2日 %3 : %4")
                        .arg(timePart(order.startParkTime, 0), timePart(order.startParkTime, 1),
                             timePart(order.startParkTime, 2), timePart(order.startParkTime, 3)));
    header->setGeometry(QRectF(0, 0, width - 5 * w, 24 * w).toRect());
    auto* rule = new QWidget(this);
    rule->setStyleSheet(QStringLiteral("background: #ececec;"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setGeometry(QRectF(0, 24 * w, width, 1).toRect());

    m_selectImageView = new QLabel(this);
    m_selectImageView->setObjectName(QStringLiteral("selectImageView"));
    m_selectImageView->setScaledContents(true);
    m_selectImageView->setGeometry(QRectF(4, 34 * w, 12, 12).toRect());
    updateSelectImageView(false);

    // Row spacing: with w = 1, step is 24 and row i starts at y = 35 + 24i, so the amount is at 35
    // and the plate at 59.
    const double step = 10 * w + 14;
    const auto lineFrame = [&](int index) { return QRectF(20 * w, 34 * w + 1 + index * step, width - 30, 14); };
    // The amount's title in black and the amount in orange, side by side.
    const QString amountTitle = QStringLiteral("补交金额：");
    QLabel* line1 = labelModel(lineFrame(0), QStringLiteral("000000"));
    line1->setObjectName(QStringLiteral("line1"));
    line1->setText(amountTitle);
    // The amount label starts where the title's text ends, measured with the title label's own
    // font, so both read as one line in two colours.
    const int titleWidth = line1->fontMetrics().horizontalAdvance(amountTitle);
    QLabel* amount = labelModel(lineFrame(0).adjusted(titleWidth, 0, 0, 0), QStringLiteral("ff6600"));
    amount->setObjectName(QStringLiteral("line1Amount"));
    amount->setText(QString::asprintf("%.2f元", double(order.payMoney)));

    QStringList texts{QStringLiteral("车  牌  号：%1").arg(order.plate),
                      QStringLiteral("泊  位  号：%1").arg(order.devCode)};
    if (unfolded) {
        const QString& start = order.startParkTime;
        const QString& end = order.endParkTime;
        texts << QStringLiteral("路        段：%1").arg(order.parklotsAddr)
              << QStringLiteral("泊车时间：%1/%2  %3 : %4 -- %5 : %6")
                     .arg(timePart(start, 0), timePart(start, 1), timePart(start, 2), timePart(start, 3),
                          timePart(end, 2), timePart(end, 3))
              << QString::asprintf("已付金额：%.2f元", double(order.donePayMoney))
              << durationText(order.buyParkTime, order.outParkTime);
    }
    // Text lines take rows 1 to texts.size() and are named from line2 on. The first two, plate and
    // berth, are black; the unfolded extras are grey.
    for (int i = 0; i < texts.size(); ++i) {
        QLabel* line = labelModel(lineFrame(i + 1), i < 2 ? QStringLiteral("000000") : QStringLiteral("7f7f7f"));
        line->setObjectName(QStringLiteral("line%1").arg(i + 2));
        line->setText(texts.at(i));
    }
    // This is 2 when folded and 6 when unfolded: the row that holds the last text line.
    const int lastLine = int(texts.size());

    m_btn_fold = new QPushButton(unfolded ? QStringLiteral("收起") : QStringLiteral("详情"), this);
    m_btn_fold->setObjectName(QStringLiteral("btn_fold"));
    m_btn_fold->setFlat(true);
    m_btn_fold->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
    m_btn_fold->setStyleSheet(QStringLiteral("QPushButton { color: #7f7f7f; background: transparent; border: none; }"));
    m_btn_fold->setProperty("selected", unfolded);
    // The button shares the last text line's row, right-aligned. Its label names what the next tap
    // does.
    m_btn_fold->setGeometry(QRectF(width - 5 * w - 60 * w, lineFrame(lastLine).y(), 60 * w, 14).toRect());
    connect(m_btn_fold, &QPushButton::clicked, this, &LMPayMoneyForMeView::foldBtnAction);

    // With w = 1 and folded, row 2 starts at 83 and ends at 97, and adding 20 gives 117. Unfolded,
    // row 6 ends at 193, and adding 30 gives 223.
    m_height = lineFrame(lastLine).bottom() + 20 * w + (unfolded ? 10 * w : 0);
    resize(width, qRound(m_height));
}

void LMPayMoneyForMeView::foldBtnAction()
{
    // Only the property flips here. The button text and the lines stay as built until the delegate
    // replaces this view; with no delegate, nothing else changes.
    const bool unfolded = !isUnfolded();
    m_btn_fold->setProperty("selected", unfolded);
    if (LMPayMoneyForMeViewDelegate* delegate = m_delegate.get())
        delegate->LMPayMoneyForMeView_didFoldAction(unfolded, m_payMoneyOrder);
}

void LMPayMoneyForMeView::updateSelectImageView(bool selected)
{
    // The chosen name is also kept as the "imageName" property, so the current state can be read
    // back from the label.
    const QString name = selected ? QStringLiteral("maopao/like_pre") : QStringLiteral("maopao/like");
    m_selectImageView->setProperty("imageName", name);
    m_selectImageView->setPixmap(LMTool::sharedServer().getImageFromTBBundleWithImageName(name));
}
