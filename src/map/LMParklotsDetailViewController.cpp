// The lot detail: a lot's name, distance, free berths as a ring and its section's charging rules.
// Opens the route preview (路线) and drives to the lot under spoken guidance (导航).
#include "map/LMParklotsDetailViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

#include "map/LMNaviGuidance.h"
#include "map/LMRoutePlanningViewController.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/ProgressRingView.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/ValueText.h"

namespace {

// The same blue as the "#2da6ec" run in berthCountText; it fills the ring's progress and the mark
// at the left of each rule row.
const QColor kBlue(45, 166, 236);
const QColor kGrey(127, 127, 127);
const QColor kPale(244, 244, 243);
constexpr int kLotRowHeight = 120;
constexpr int kRuleRowHeight = 35;
constexpr int kHeaderHeight = 35;

QSize screenSize()
{
    return platform::Config::shared().screenSize();
}

// The height left above the bottom bar, used both as the table's height and as the bar's top, so
// the bar sits directly under the table. For a screen 667 high: 667 - 44 - 20 - 40 = 563.
int contentHeight()
{
    return screenSize().height() - 44 - 20 - LMParklotsDetailViewController::bottomBarHeight;
}

// QColor::name() gives "#rrggbb" and drops any alpha, which suits text colours here because none
// of them is translucent.
QString colourStyle(const QColor& colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

// Labels show plain text, so a lot name or fee text from the server is shown literally and never
// read as markup.
QLabel* label(QWidget* parent, int tag, const QRect& frame, double fontSize, const QColor& colour)
{
    auto* made = new QLabel(parent);
    platform::setTag(made, tag);
    made->setTextFormat(Qt::PlainText);
    made->setGeometry(frame);
    made->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    made->setStyleSheet(colourStyle(colour));
    return made;
}

// The colour goes out as HexArgb so its alpha survives. The lot row's separator relies on this:
// 0.7 * 255 gives an alpha of 178 over the pale colour.
QWidget* panel(QWidget* parent, int tag, const QRect& frame, const QColor& colour)
{
    auto* made = new QWidget(parent);
    platform::setTag(made, tag);
    made->setGeometry(frame);
    made->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
    return made;
}

// A time text as the row shows it: the "HH:mm" of a "yyyy-MM-dd HH:mm:ss" text; a shorter text whole;
// no time at all as nothing.
QString cutTime(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    const QString text = ValueText::text(value);
    // Position 11 is the first character after "yyyy-MM-dd " (10 characters and a space), and 5
    // characters from there are "HH:mm". A text of 11 characters or fewer, such as "08:30:00", is
    // returned unchanged.
    return text.size() > 11 ? text.mid(11, 5) : text;
}

} // namespace

LMParklotsDetailViewController::LMParklotsDetailViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{
    // The guidance is made with the screen, so naviBtnAction and returnBtnAction use it without a
    // null check.
    m_guidance = new LMNaviGuidance(this, LMNaviGuidance::Mode::KeepView);
}

LMParklotsDetailViewController::~LMParklotsDetailViewController() = default;

QString LMParklotsDetailViewController::timeText(const BerthRule& rule)
{
    // A rule with neither time gives "-"; with only a start "08:00" it gives "08:00-".
    return cutTime(rule.rulesstarttime) + QLatin1Char('-') + cutTime(rule.rulesendtime);
}

QString LMParklotsDetailViewController::berthCountText(int emptyNum, int totalNum)
{
    // For 12 free of 40 this yields the styled run "12/" followed by plain "40". The run takes the
    // custom 17-point font's family, so both numbers match the rest of the app's type.
    const QString run = QString::number(emptyNum) + QLatin1Char('/');
    const QFont font = LMTool::sharedServer().fontsCustomWithSize(17, 0);
    return QStringLiteral("<span style=\"color:#2da6ec; font-family:'%1'; font-size:17px;\">%2</span>%3")
        .arg(font.family(), run, QString::number(totalNum));
}

double LMParklotsDetailViewController::occupancyProgress(int emptyNum, int totalNum)
{
    // A total of 0 or less returns 0 rather than dividing. For example, 30 of 120 gives 0.25,
    // while 150 of 120 is clamped to 1.0.
    if (totalNum <= 0)
        return 0;
    return std::clamp(double(emptyNum) / double(totalNum), 0.0, 1.0);
}

void LMParklotsDetailViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, LMTool::sharedServer().colorWithHexString(QStringLiteral("ececec")));
    setPalette(palette);
    setAutoFillBackground(true);
    // The width factor must be read before makeTable, because reloadData uses it to place the
    // rules section. The lot must be set before this method runs, since lotRow and
    // requestBerthSection read it here.
    m_scaleWidth = LMDevice::screenBLWithWidth();
    makeBottomBar();
    makeTable();
    // The request goes last, so its answer finds the table already built and reloadData has a
    // place to put the rules.
    requestBerthSection();
}

void LMParklotsDetailViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Without a lot, the title falls back to the generic "停车场详情".
    setTitle(m_parklotsForTAVL ? ValueText::text(m_parklotsForTAVL->name) : QStringLiteral("停车场详情"));
}

void LMParklotsDetailViewController::makeBottomBar()
{
    const int width = screenSize().width();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setGeometry(0, contentHeight(), width, bottomBarHeight);
    bar->setStyleSheet(QStringLiteral("#bottomBar { background: rgb(45, 166, 236); }"));
    // On a 375-wide screen each button is 375 / 2 - 1 = 186 wide. The route button covers x 0 to
    // 185, the separator sits at 186, and the navigation button starts at 187.
    const int buttonWidth = width / 2 - 1; // half the width less half a point
    const auto button = [&](int tag, const QString& name, const QString& image, const QString& title, int x) {
        if (auto* found = qobject_cast<QPushButton*>(platform::viewWithTag(bar, tag)))
            return found;
        auto* made = new QPushButton(bar);
        platform::setTag(made, tag);
        made->setObjectName(name);
        made->setGeometry(x, 0, buttonWidth, bottomBarHeight);
        made->setFlat(true);
        made->setCursor(Qt::PointingHandCursor);
        // The title left of the image, 40 points apart as the bar is laid out.
        made->setLayoutDirection(Qt::RightToLeft);
        const QPixmap icon = LMTool::sharedServer().getImageFromTBBundleWithImageName(image);
        made->setIcon(icon);
        made->setIconSize(icon.isNull() ? QSize() : icon.deviceIndependentSize().toSize());
        made->setText(title);
        made->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: white;"
                                           " font-size: 15px; }"));
        return made;
    };
    QPushButton* route =
        button(200, QStringLiteral("routePlanning"), QStringLiteral("nearby/map_routw"), QStringLiteral("路线"), 0);
    connect(route, &QPushButton::clicked, this, &LMParklotsDetailViewController::routePlanning);
    // The separator is 1 wide, placed just right of the route button and inset 3 from the top, 34
    // tall inside the 40-high bar.
    if (!platform::viewWithTag(bar, 201))
        panel(bar, 201, QRect(route->geometry().right() + 1, 3, 1, 34), QColor(211, 211, 211));
    QPushButton* navi = button(202, QStringLiteral("naviBtnAction"), QStringLiteral("nearby/map_navw"),
                               QStringLiteral("导航"), route->geometry().right() + 2);
    connect(navi, &QPushButton::clicked, this, &LMParklotsDetailViewController::naviBtnAction);
}

void LMParklotsDetailViewController::makeTable()
{
    // The scroll bars are hidden, and the content widget is sized by hand in reloadData, because
    // the scroll area is not set to resize it.
    m_tableView = new QScrollArea(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setGeometry(0, 0, screenSize().width(), contentHeight());
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tableContent"));
    content->setAutoFillBackground(false);
    m_tableView->setWidget(content);
    m_tableView->viewport()->setAutoFillBackground(false);
    // The lot row is built once here from the lot as it stands. A later setParklotsForTAVL does
    // not rebuild it.
    m_lotRow = lotRow(content);
    // This first reload shows the "收费规则" header with no rules, until the berth section answer
    // arrives.
    reloadData();
}

QWidget* LMParklotsDetailViewController::lotRow(QWidget* parent)
{
    const int width = screenSize().width();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("lotRow"));
    row->setGeometry(0, 0, width, kLotRowHeight);
    row->setStyleSheet(QStringLiteral("#lotRow { background: white; }"));
    row->setAttribute(Qt::WA_StyledBackground);

    // The counts are copied now, and the delayed ring fill uses these copies, not the lot as it is
    // when the timer fires.
    const int emptyNum = m_parklotsForTAVL ? m_parklotsForTAVL->emptyNum : 0;
    const int totalNum = m_parklotsForTAVL ? m_parklotsForTAVL->totalNum : 0;
    // On a 375-wide screen the name covers x 10 to 194, the distance 195 to 254, the separator
    // 255, and the ring 266 to 345.
    QLabel* name = label(row, 100, QRect(10, 20, width - 190, 80), 15, kGrey);
    name->setObjectName(QStringLiteral("nameLabel"));
    name->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    name->setWordWrap(true);
    name->setText(m_parklotsForTAVL ? ValueText::text(m_parklotsForTAVL->name) : QString());
    QLabel* distance = label(row, 101, QRect(name->geometry().right() + 1, 20, 60, 30), 12, kGrey);
    distance->setObjectName(QStringLiteral("distanceLabel"));
    distance->setAlignment(Qt::AlignCenter);
    distance->setText((m_parklotsForTAVL ? m_parklotsForTAVL->distance : QString()) + QStringLiteral("km"));
    QWidget* separator =
        panel(row, 102, QRect(distance->geometry().right() + 1, 15, 1, 90), QColor(244, 244, 243, int(0.7 * 255)));

    auto* ring = new platform::ProgressRingView(row);
    platform::setTag(ring, 103);
    ring->setObjectName(QStringLiteral("progressRing"));
    ring->setGeometry(separator->geometry().right() + 11, 10, 80, 80);
    ring->setTrackColor(kPale);
    ring->setProgressColor(kBlue);
    // The span from -90 to 270 is one whole turn of 360 degrees, so a progress of 1.0 closes the
    // ring.
    ring->setStartAngle(-90);
    ring->setEndAngle(270);
    ring->setLineWidth(5);
    ring->setProgress(0);
    // Filled once, a moment after it is made; the timer dies with the ring.
    QTimer::singleShot(ringDelayMs, ring,
                       [ring, emptyNum, totalNum] { ring->setProgress(occupancyProgress(emptyNum, totalNum)); });

    auto* count = new QLabel(ring);
    platform::setTag(count, 104);
    count->setObjectName(QStringLiteral("berthCountLabel"));
    count->setGeometry(10, 20, 60, 40);
    count->setAlignment(Qt::AlignCenter);
    count->setFont(LMTool::sharedServer().fontsCustomWithSize(12, 0));
    count->setStyleSheet(colourStyle(QColor(142, 142, 147)));
    count->setTextFormat(Qt::RichText);
    // The count is shown as rich text because berthCountText styles its "free/" run. Its inputs
    // are integers, so no outside text reaches the markup.
    count->setText(berthCountText(emptyNum, totalNum));
    return row;
}

QWidget* LMParklotsDetailViewController::ruleRow(QWidget* parent, const BerthRule& rule, int y)
{
    const int width = screenSize().width();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ruleRow"));
    row->setGeometry(0, y, width, kRuleRowHeight);
    row->setStyleSheet(QStringLiteral("#ruleRow { background: white; }"));
    row->setAttribute(Qt::WA_StyledBackground);
    QWidget* mark = panel(row, 200, QRect(10, 2, 3, 31), kBlue);
    QWidget* band = panel(row, 201, QRect(13, 2, width - 10 - 13, 31), kPale);
    // The window takes what its "HH:mm-HH:mm" needs and the fee the rest, as in the berth's rules popup; a fee
    // wider still (a first hour of its own and a cap on a narrow screen) goes on as many lines as it needs, and
    // the row grows with it.
    const int timeWidth = band->width() / 2 - 50;
    QLabel* time = label(band, 202, QRect(0, 0, timeWidth, 31), 13, kGrey);
    time->setObjectName(QStringLiteral("timeLabel"));
    time->setText(timeText(rule));
    QLabel* fee = label(band, 203, QRect(timeWidth, 0, band->width() - timeWidth - 8, 31), 13, kGrey);
    fee->setObjectName(QStringLiteral("feeLabel"));
    fee->setWordWrap(true);
    fee->setText(rule.shownFeeText());
    // heightForWidth measures the word-wrapped fee at its fixed width. Adding 8 pads it, and 31 is
    // the floor, so a one-line fee keeps the plain 31-high band.
    const int bandHeight = qMax(31, fee->heightForWidth(fee->width()) + 8);
    fee->resize(fee->width(), bandHeight);
    time->resize(time->width(), bandHeight);
    mark->resize(mark->width(), bandHeight);
    band->resize(band->width(), bandHeight);
    // The row is 4 taller than the band, keeping the 2-point gap above and below. A one-line rule
    // gives max(35, 35) = 35.
    row->resize(width, qMax(kRuleRowHeight, bandHeight + 4));
    return row;
}

void LMParklotsDetailViewController::reloadData()
{
    if (!m_tableView)
        return;
    QWidget* content = m_tableView->widget();
    const int width = screenSize().width();
    // The section is rebuilt whole on each reload. The QPointer reads null if the section is
    // already gone, and deleting null does nothing.
    delete m_rulesSection;
    m_rulesSection = new QWidget(content);
    m_rulesSection->setObjectName(QStringLiteral("rulesSection"));
    // The rules start below the 120-high lot row plus a gap of 10 times the width factor; a factor
    // of 1 puts them at y 130.
    const int top = kLotRowHeight + int(10 * m_scaleWidth);
    QLabel* header = label(m_rulesSection, 0, QRect(10, 0, width - 20, kHeaderHeight), 15, kGrey);
    header->setObjectName(QStringLiteral("rulesHeader"));
    header->setText(QStringLiteral("收费规则"));
    int y = kHeaderHeight;
    if (m_berthSection) {
        for (const BerthRule& rule : m_berthSection->rules) {
            // Each row is placed at the running y and then adds its own height, which can exceed
            // 35 when a fee wraps. The rows therefore stack without gaps.
            y += ruleRow(m_rulesSection, rule, y)->height();
        }
    }
    m_rulesSection->setGeometry(0, top, width, y);
    // A child added to a widget already on screen stays hidden until shown. This matters when the
    // section is rebuilt after the server answers.
    m_rulesSection->show();
    // The content is resized by hand to hold the lot row, the gap and every rule row; otherwise
    // the scroll area would not cover them.
    content->resize(width, top + y);
}

void LMParklotsDetailViewController::requestBerthSection()
{
    // Without a lot, the request still goes out, with an empty code.
    const QJsonValue code = m_parklotsForTAVL ? m_parklotsForTAVL->code : QJsonValue(QString());
    const QJsonObject params{{QStringLiteral("berthSectionCode"), ValueText::text(code)}};
    // On success the section is replaced and the table rebuilt. On failure the message is shown on
    // this screen, and the earlier section and table stay as they were.
    m_berthSectionRequest = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/charge_rules/berth_section_price"), params, LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            m_berthSection = BerthSection::initWithData(data.toObject());
            reloadData();
        },
        [this](const QString& explain) { LMTool::sharedServer().showNSStringWithContentView(this, explain, 50); });
}

void LMParklotsDetailViewController::routePlanning()
{
    // The preview gets the current location as its start and the lot as its end. Both must be set
    // here, before the preview loads, because it reads them when it loads.
    auto* preview = new LMRoutePlanningViewController;
    preview->setStartCoord(m_locationCoord);
    if (m_parklotsForTAVL)
        preview->setEndCoord(platform::Coordinate{m_parklotsForTAVL->lat, m_parklotsForTAVL->lon});
    // Without a navigation controller, the preview is opened through the base screen's
    // enterViewAction instead of being pushed.
    if (auto* navigation = navigationController())
        navigation->pushViewController(preview, true);
    else
        enterViewAction(preview);
}

void LMParklotsDetailViewController::naviBtnAction()
{
    // Without a lot, the destination is 0, 0. The coordinates are narrowed to float, as the
    // guidance's route call takes them.
    const float endLat = m_parklotsForTAVL ? m_parklotsForTAVL->lat : 0;
    const float endLon = m_parklotsForTAVL ? m_parklotsForTAVL->lon : 0;
    routeCalWithStartLat(float(m_locationCoord.latitude), float(m_locationCoord.longitude), endLat, endLon);
}

void LMParklotsDetailViewController::routeCalWithStartLat(float startLat, float startLon, float endLat, float endLon)
{
    m_guidance->routeCalWithStartLat(startLat, startLon, endLat, endLon);
}

void LMParklotsDetailViewController::returnBtnAction()
{
    // The guidance is released and its speech stopped before the base back runs, so guidance does
    // not keep running after the screen is left.
    m_guidance->releaseNavigation();
    m_guidance->stopSpeaking();
    platform::ProgressHUD::dismiss();
    LMNaviBaseViewController::returnBtnAction();
}
