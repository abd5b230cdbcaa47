// The charging-rules popup of quick park: the queried berth's rules, one row each.
// Opens nothing; the popup controller closes it.
#include "parking/LMRuleInfoViewController.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/NavigationItem.h"
#include "platform/PopupController.h"
#include "services/LMTool.h"
#include "services/ValueText.h"

namespace {

const QString kGrey = QStringLiteral("color: rgb(127, 127, 127);");

// A time text longer than 11 characters is taken as date then time, and characters 11 to 15 are
// kept: a "YYYY-MM-DD HH:mm:ss" text gives HH:mm. A shorter text, including an empty one, is shown
// whole.
QString cutTime(const QJsonValue& value)
{
    const QString text = ValueText::text(value);
    return text.size() > 11 ? text.mid(11, 5) : text;
}

int screenWidth()
{
    return platform::Config::shared().screenSize().width();
}

QLabel* rowLabel(QWidget* parent, const QString& text, double fontSize, const QRect& frame)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    label->setStyleSheet(kGrey);
    label->setGeometry(frame);
    return label;
}

} // namespace

LMRuleInfoViewController::LMRuleInfoViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{
    setTitle(QStringLiteral("收费规则"));
    // The popup's content is the screen width less 40, by the fixed list height of 175, matching
    // the scroll area that tableView builds.
    platform::PopupController::setContentSizeInPopup(this, QSize(screenWidth() - 40, listHeight), QSize(400, 200));
}

QString LMRuleInfoViewController::timeText(const BerthRule& rule)
{
    return cutTime(rule.rulesstarttime) + QLatin1Char('-') + cutTime(rule.rulesendtime);
}

void LMRuleInfoViewController::viewDidLoad()
{
    LMNaviBaseViewController::viewDidLoad();
    // Measured again inside the popup's own stack.
    platform::NavigationController* nav = navigationController();
    // Bar heights count only when the popup gives this screen a navigation stack; without one,
    // both are zero.
    setNaviBarHeight(nav ? platform::NavigationBar::barHeight : 0);
    setStatusHeight(platform::Application::shared().statusBarHeight());
    setToolBarHeight(nav ? platform::NavigationController::toolbarHeight : 0);
    platform::Application::shared().setStatusBarStyle(platform::Application::StatusBarStyle::LightContent, false);
    // The popup is closed by its controller: no back item.
    navigationItem()->removeLeftBarButtonItem();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // Builds the list now, so setArrayData must be called before the view loads. Rules set later
    // are not shown, because tableView returns the list it already has.
    tableView();
}

QScrollArea* LMRuleInfoViewController::tableView()
{
    if (m_tableView)
        return m_tableView;
    const int bandWidth = screenWidth() - 40;
    m_tableView = new QScrollArea(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setGeometry(0, 0, bandWidth, listHeight);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ruleRows"));
    content->setStyleSheet(QStringLiteral("#ruleRows { background: white; }"));
    int y = 0;
    // With no rules, one indented header of rowHeight says so, and the loop below adds nothing.
    if (m_arrayData.isEmpty()) {
        auto* header = new QLabel(QStringLiteral("        该泊位没有收费规则"), content);
        header->setObjectName(QStringLiteral("emptyHeader"));
        header->setTextFormat(Qt::PlainText);
        header->setGeometry(0, 0, bandWidth, rowHeight);
        y = rowHeight;
    }
    const int half = bandWidth / 2;
    for (int i = 0; i < m_arrayData.size(); ++i) {
        const BerthRule& rule = m_arrayData.at(i);
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("ruleRow"));
        auto* band = new QWidget(row);
        band->setStyleSheet(QStringLiteral("background: rgb(244, 244, 243);"));
        auto* time = rowLabel(band, timeText(rule), 13, QRect(10, 0, half - 50, 31));
        time->setObjectName(QStringLiteral("timeLabel"));
        // The fee keeps within the band, on as many lines as its text needs; the row grows with it.
        const int feeX = time->geometry().right() + 1;
        // The fee gets what remains of the band after the time label and an 8-point right margin.
        // On a 375-point screen the band is 335 and half is 167, so the time label spans 10 to 126
        // and the fee starts at 127, 200 wide.
        const int feeWidth = bandWidth - feeX - 8;
        auto* fee = rowLabel(band, rule.shownFeeText(), rule.isFirstHourForm() ? 12 : 13, QRect(feeX, 0, feeWidth, 31));
        fee->setObjectName(QStringLiteral("feeLabel"));
        fee->setWordWrap(true);
        // The band is at least 31 high, or the fee's wrapped text plus 8. Both labels are
        // stretched to that height so the time stays beside a fee of several lines.
        const int bandHeight = qMax(31, fee->heightForWidth(feeWidth) + 8);
        fee->resize(feeWidth, bandHeight);
        time->resize(time->width(), bandHeight);
        band->setGeometry(0, 2, bandWidth, bandHeight);
        // The band sits 2 points into its row, and the row is the larger of rowHeight (35) and the
        // band plus 4, so every band keeps a gap.
        const int height = qMax(int(rowHeight), bandHeight + 4);
        row->setGeometry(0, y, bandWidth, height);
        y += height;
    }
    // The content is as tall as the rows together; the scroll area shows it through its fixed
    // 175-point window.
    content->resize(bandWidth, qMax(y, 1));
    m_tableView->setWidget(content);
    return m_tableView;
}
