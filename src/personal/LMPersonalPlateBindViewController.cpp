// Plate binding: lists the plates bound to the account, binds a new one typed into seven key slots
// and removes one after a confirmation. Opens the plate keyboards and the removal alert.
#include "personal/LMPersonalPlateBindViewController.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>

#include "platform/AlertController.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/RequestProgress.h"
#include "ui/SwipeRow.h"

namespace {

// Passed as the third argument of every toast this screen shows.
constexpr double kToastKeyboard = 50;
const QString kBlueCss = QStringLiteral("rgb(45, 166, 236)");

// WA_StyledBackground is what lets a plain QWidget paint its stylesheet background. A null parent
// leaves the panel unowned until a caller reparents it, as reloadData does with the input panel.
QWidget* whitePanel(QWidget* parent, int tag, const QRectF& frame)
{
    auto* panel = new QWidget(parent);
    platform::setTag(panel, tag);
    panel->setStyleSheet(QStringLiteral("background: #ffffff;"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setGeometry(frame.toRect());
    return panel;
}

// The car picture at its natural size, 20 points in, centred vertically; returns its right edge.
double addCarImage(QWidget* panel, int tag, const QString& name, double widthBL, double cellHeight)
{
    // A missing picture still reserves 26 by 20 points, so the text and slots to its right keep
    // their places.
    const QPixmap picture = LMTool::sharedServer().getImageFromTBBundleWithImageName(name);
    auto* image = new QLabel(panel);
    platform::setTag(image, tag);
    image->setPixmap(picture);
    const QSizeF size = picture.isNull() ? QSizeF(26, 20) : picture.deviceIndependentSize();
    // Centred in the row: with a cell 50 high and a picture 20 high, the top is (50 − 20) / 2 =
    // 15.
    image->setGeometry(QRectF(20 * widthBL, (cellHeight - size.height()) / 2, size.width(), size.height()).toRect());
    return 20 * widthBL + size.width();
}

} // namespace

LMPersonalPlateBindViewController::LMPersonalPlateBindViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMPersonalPlateBindViewController::~LMPersonalPlateBindViewController() = default;

// Puts a middle dot after the first two characters: "澜A12345" becomes "澜A·12345". Text shorter
// than three characters comes back unchanged.
QString LMPersonalPlateBindViewController::contentForPlate(const QString& plate)
{
    if (plate.size() < 3)
        return plate;
    return plate.left(2) + QStringLiteral("·") + plate.mid(2);
}

QStringList LMPersonalPlateBindViewController::initialPlateArray()
{
    // The first two slots start filled and the other five start empty. done joins them, so an
    // empty slot shortens the plate.
    return {QStringLiteral("澜"), QStringLiteral("A"), QString(), QString(), QString(), QString(), QString()};
}

// Slots whose widget has been destroyed come out as null entries, so callers must check each one.
QList<QPushButton*> LMPersonalPlateBindViewController::plateButtonArray() const
{
    QList<QPushButton*> buttons;
    for (const auto& button : m_plateButtonArray)
        buttons.append(button);
    return buttons;
}

QList<QWidget*> LMPersonalPlateBindViewController::plateLabelArray() const
{
    QList<QWidget*> lines;
    for (const auto& line : m_plateLabelArray)
        lines.append(line);
    return lines;
}

// The navigation bar flags are set before the base class's viewDidLoad runs.
void LMPersonalPlateBindViewController::viewDidLoad()
{
    setShowNaviBar(false);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("车辆绑定"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(palette);
    setAutoFillBackground(true);

    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    // Cell height is 50 points scaled by the screen's height ratio.
    m_cellHeight = 50 * m_heightBL;

    m_tableView = new QScrollArea(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bars are hidden, but plateButtonClick still scrolls the view through its vertical
    // bar.
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The transparent scroll area and content let the grey window palette show between the white
    // rows.
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea, #tableContent { background: transparent; }"));
    m_tableView->viewport()->setAutoFillBackground(false);
    // This is the same height hideKeyboard restores. plateButtonClick shrinks it while the key
    // sheet is up.
    setTableHeight(518.0 * m_heightBL - 64);
    // This must come after the scroll area exists, because reloadData returns early without it.
    initData();
}

void LMPersonalPlateBindViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// Draws the empty table with the input row straight away; the plate list answer fills it in later.
void LMPersonalPlateBindViewController::initData()
{
    m_plateButtonArray.clear();
    m_plateLabelArray.clear();
    m_arrayData.clear();
    m_plateArray = initialPlateArray();
    reloadData();
    requestPlate();
}

void LMPersonalPlateBindViewController::setTableHeight(double height)
{
    // The table is 300 points wide when scaled, with 10 points left free on each side.
    m_tableView->setGeometry(QRectF(10 * m_widthBL, 0, 320.0 * m_widthBL - 20 * m_widthBL, height).toRect());
}

void LMPersonalPlateBindViewController::toast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, kToastKeyboard);
}

// Creates a slot button and its underline. The line's tag is the slot's tag plus 1000, which is
// how setTransition finds it. Both arrays are appended in step, so index i of each is slot i. The
// views are created once, by createInputPanel.
QPushButton* LMPersonalPlateBindViewController::setPlateNumberView(const QRectF& frame, const QString& title, int tag,
                                                                   QWidget* inView)
{
    auto* button = new QPushButton(title, inView);
    button->setObjectName(QStringLiteral("plateSlot%1").arg(tag - kFirstSlotTag));
    button->setGeometry(frame.toRect());
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 1));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }").arg(kBlueCss));
    platform::setTag(button, tag);
    connect(button, &QPushButton::clicked, this, [this, tag] { plateButtonClick(tag); });
    m_plateButtonArray.append(button);

    auto* line = new QWidget(inView);
    line->setGeometry(QRectF(frame.x(), frame.bottom(), frame.width(), 1).toRect());
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kBlueCss));
    platform::setTag(line, tag + 1000);
    m_plateLabelArray.append(line);
    return button;
}

QWidget* LMPersonalPlateBindViewController::createInputPanel()
{
    const double panelWidth = 320.0 * m_widthBL - 20 * m_widthBL;
    // The panel starts without a parent. Each reloadData moves it into the new input row, so the
    // typed slots survive rebuilds of the table.
    QWidget* panel = whitePanel(nullptr, 200, QRectF(0, 1, panelWidth, m_cellHeight));
    panel->setObjectName(QStringLiteral("inputPanel"));
    double x = addCarImage(panel, 201, QStringLiteral("my/icon_cargray"), m_widthBL, m_cellHeight) + 20 * m_widthBL;
    const double slotWidth = 25 * m_widthBL;
    const double slotHeight = 20 * m_heightBL;
    for (int i = 0; i < kSlotCount; ++i) {
        setPlateNumberView(QRectF(x, (m_cellHeight - slotHeight) / 2, slotWidth, slotHeight), m_plateArray.value(i),
                           kFirstSlotTag + i, panel);
        // Slots sit 30 points apart when scaled: 25 points of width plus a 5-point gap.
        x += slotWidth + 5 * m_widthBL;
    }
    return panel;
}

// Rebuilds the whole scroll content from m_arrayData. Only the input panel and the done button are
// created once and carried from one content widget to the next.
void LMPersonalPlateBindViewController::reloadData()
{
    if (!m_tableView)
        return;
    if (!m_inputPanel)
        m_inputPanel = createInputPanel();
    if (!m_doneButton) {
        m_doneButton = new QPushButton(QStringLiteral("确定"));
        m_doneButton->setObjectName(QStringLiteral("doneButton"));
        m_doneButton->setFocusPolicy(Qt::NoFocus);
        m_doneButton->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
        m_doneButton->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: #ffffff; border: none; }").arg(kBlueCss));
        connect(m_doneButton, &QPushButton::clicked, this, &LMPersonalPlateBindViewController::done);
    }
    // The kept pieces leave the old content before it goes.
    m_inputPanel->setParent(nullptr);
    // If the panel and button were not detached, deleting the old content would destroy them with
    // it.
    m_doneButton->setParent(nullptr);
    // The old rows die with the old content just below, so their pointers go first.
    m_plateRows.clear();
    // takeWidget hands back ownership of the content, and deleting it destroys every old row,
    // label and note.
    delete m_tableView->takeWidget();

    const double tableWidth = m_tableView->width();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tableContent"));
    double y = 0;
    // Only section 0 gets the invoice note; any later section just adds 0.1 to y. With two plates
    // the order is note, row 0, 0.1, row 1, 0.1, input row. With no plates the loop is skipped and
    // the note sits above the input row.
    const auto addHeader = [&](int section) {
        if (section != 0) {
            y += 0.1;
            return;
        }
        auto* note = new QLabel(QStringLiteral("注: 如需申领发票,则必须绑定车牌!"), content);
        note->setObjectName(QStringLiteral("invoiceNote"));
        note->setTextFormat(Qt::PlainText);
        note->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
        note->setStyleSheet(QStringLiteral("color: #aaaaaa; background: transparent;"));
        note->setGeometry(QRectF(10 * m_widthBL, y, tableWidth - 10 * m_widthBL, 50 * m_heightBL).toRect());
        y += 50 * m_heightBL;
    };
    for (int section = 0; section < m_arrayData.size(); ++section) {
        addHeader(section);
        auto* row = new SwipeRow(content);
        row->setObjectName(QStringLiteral("plateRow%1").arg(section));
        // The row is one point taller than the white panel, which starts at y 1, leaving a
        // one-point gap at the top.
        row->setGeometry(QRectF(0, y, tableWidth, m_cellHeight + 1).toRect());
        row->addRightUtilityButton(QStringLiteral("删除"), QColor(255, 59, 48));
        QWidget* panel = whitePanel(row->contentView(), 100, QRectF(0, 1, tableWidth, m_cellHeight));
        const double imageRight = addCarImage(panel, 101, QStringLiteral("my/icon_carblue"), m_widthBL, m_cellHeight);
        auto* label = new QLabel(m_arrayData.at(section).content, panel);
        platform::setTag(label, 102);
        label->setObjectName(QStringLiteral("plateLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kBlueCss));
        label->setGeometry(
            QRectF(imageRight + 20 * m_widthBL, 0, tableWidth - imageRight - 40 * m_widthBL, m_cellHeight).toRect());
        // The row's index is captured as it is now. didTriggerRightUtilityButton checks it against
        // the current list again.
        connect(row, &SwipeRow::rightUtilityButtonTriggered, this,
                [this, section](int index) { didTriggerRightUtilityButton(section, index); });
        m_plateRows.append(row);
        // Rows are spaced 15 points apart when scaled.
        y += m_cellHeight + 15 * m_heightBL;
    }
    addHeader(int(m_arrayData.size()));
    auto* inputRow = new QWidget(content);
    inputRow->setObjectName(QStringLiteral("inputRow"));
    inputRow->setGeometry(QRectF(0, y, tableWidth, m_cellHeight + 1).toRect());
    m_inputPanel->setParent(inputRow);
    m_inputPanel->show();
    y += m_cellHeight;
    m_doneButton->setParent(content);
    // The button sits 25 points below the input row and is 35 points high. The 80 points added
    // next include room under it.
    m_doneButton->setGeometry(QRectF(0, y + 25 * m_heightBL, tableWidth, 35 * m_heightBL).toRect());
    m_doneButton->show();
    y += 80 * m_heightBL;
    // qCeil is used because the 0.1 header steps can leave y fractional.
    content->resize(qRound(tableWidth), qCeil(y));
    m_tableView->setWidget(content);
}

void LMPersonalPlateBindViewController::requestPlate()
{
    // Only the latest list counts: a new one drops the answer of the one before.
    m_plateList = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/plate/list"), QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // Only a successful answer replaces the list. A failure only toasts, so the rows on
            // screen stay as they were.
            m_arrayData.clear();
            // Elements that are not objects with a text "plate" are left out.
            for (const QJsonValue& element : data.toArray()) {
                const QJsonValue plate = element.toObject().value(QStringLiteral("plate"));
                if (plate.isString())
                    m_arrayData.append({plate.toString(), contentForPlate(plate.toString())});
            }
            reloadData();
        },
        [this](const QString& explain) { toast(explain); });
    RequestProgress::show(m_plateList);
}

// Turns the underline of the slot with this tag red and every other underline blue. isEmpty, or a
// tag past the last slot, leaves them all blue.
void LMPersonalPlateBindViewController::setTransition(int tag, bool isEmpty)
{
    if (m_plateLabelArray.isEmpty())
        return;
    for (const auto& line : m_plateLabelArray) {
        if (!line)
            continue;
        const bool current = !isEmpty && platform::tag(line) == tag + 1000;
        line->setStyleSheet(QStringLiteral("background: %1;").arg(current ? QStringLiteral("red") : kBlueCss));
    }
}

// The first slot opens the province keys and any other slot opens the letter keys. An open sheet
// is retargeted: it switches to letters when leaving the first slot, and back to provinces only if
// it was not already showing them.
void LMPersonalPlateBindViewController::plateButtonClick(int tag)
{
    setTransition(tag, false);
    if (!m_paymentView) {
        m_paymentView = WSPaymentView::initWithInfo(
            tag == kFirstSlotTag ? WSPaymentViewModeProvince : WSPaymentViewModeLetters, this, tag);
        m_paymentView->setDelegate(this);
        m_paymentView->show();
    } else if (m_paymentView->buttonTag() == kFirstSlotTag && tag != kFirstSlotTag) {
        m_paymentView->setButtonTag(tag);
        m_paymentView->showOther(true);
    } else if (tag == kFirstSlotTag) {
        const bool wasProvince = m_paymentView->buttonTag() == kFirstSlotTag;
        m_paymentView->setButtonTag(kFirstSlotTag);
        if (!wasProvince)
            m_paymentView->showOther(false);
    } else {
        m_paymentView->setButtonTag(tag);
    }
    // The table ends above the sheet, scrolled so that the slots show.
    setTableHeight(518.0 * m_heightBL - 64 - m_paymentView->height() + 60 * m_heightBL);
    // Scrolls to the end so the input row stays visible. For example, content 400 high in a table
    // 250 high scrolls to 150.
    if (QWidget* content = m_tableView->widget(); content && content->height() > m_tableView->height())
        m_tableView->verticalScrollBar()->setValue(content->height() - m_tableView->height());
}

// Writes the key into the slot the sheet targets, then moves the red line and the sheet on to the
// next slot. After the province key the sheet switches to letters.
void LMPersonalPlateBindViewController::didTapButton(const QString& text, int tag)
{
    const int index = tag - kFirstSlotTag;
    if (index < 0 || index >= kSlotCount)
        return;
    if (QPushButton* slot = m_plateButtonArray.value(index))
        slot->setText(text);
    setTransition(tag + 1, false);
    if (m_paymentView) {
        m_paymentView->setButtonTag(tag + 1);
        if (tag == kFirstSlotTag)
            m_paymentView->showOther(true);
    }
    m_plateArray[index] = text;
    // The last slot's tag is kFirstSlotTag plus the line count minus one. Filling it closes the
    // sheet.
    if (tag == kFirstSlotTag - 1 + int(m_plateLabelArray.size()))
        hideKeyboard();
}

void LMPersonalPlateBindViewController::didTapBackspace(int tag)
{
    // The slot before the red line is cleared and the line goes back to it; the province has none before it.
    const int cleared = tag - 1;
    const int index = cleared - kFirstSlotTag;
    // The tag is the slot the red line is on, so a tag on the first slot gives index −1 and
    // nothing happens. Backspace only works while the sheet is open.
    if (index < 0 || index >= kSlotCount - 1 || !m_paymentView)
        return;
    if (QPushButton* slot = m_plateButtonArray.value(index))
        slot->setText(QString());
    m_plateArray[index].clear();
    setTransition(cleared, false);
    m_paymentView->moveToSlot(cleared, kFirstSlotTag);
}

// Restores the full table height and destroys the sheet with deleteLater. The next slot tap then
// creates a new sheet.
void LMPersonalPlateBindViewController::hideKeyboard()
{
    setTableHeight(518.0 * m_heightBL - 64);
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    if (m_paymentView) {
        m_paymentView->dismiss();
        m_paymentView->deleteLater();
    }
    m_paymentView = nullptr;
    setTransition(0, true);
}

void LMPersonalPlateBindViewController::done()
{
    // The sheet closes even when the plate turns out incomplete.
    hideKeyboard();
    // One binding at a time: a tap while one is under way sends nothing.
    if (m_plateAdd.isActive())
        return;
    // Empty slots add nothing, so one unfilled slot yields 6 characters instead of 7 and the toast
    // below is shown.
    const QString plate = m_plateArray.join(QString());
    if (plate.size() != kSlotCount) {
        toast(QStringLiteral("请正确选择车牌号"));
        return;
    }
    m_plateAdd = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/plate/add"),
        QJsonObject{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()},
                    {QStringLiteral("plate"), plate},
                    {QStringLiteral("platecolor"), QStringLiteral("")}},
        LMRequestTypePOST,
        [this](const QJsonValue&, int, const QString&) {
            // On success the slots go back to their initial contents and the list is fetched
            // again.
            toast(QStringLiteral("车辆绑定成功"));
            m_plateArray = initialPlateArray();
            for (int i = 0; i < m_plateButtonArray.size(); ++i) {
                if (m_plateButtonArray.at(i))
                    m_plateButtonArray.at(i)->setText(m_plateArray.value(i));
            }
            requestPlate();
        },
        [this](const QString& explain) { toast(explain); });
    RequestProgress::show(m_plateAdd);
}

void LMPersonalPlateBindViewController::didTriggerRightUtilityButton(int rowIndex, int buttonIndex)
{
    // Index 0 is the only utility button reloadData adds, so any other index does nothing.
    if (buttonIndex != 0 || rowIndex < 0 || rowIndex >= m_arrayData.size())
        return;
    // The plate is taken now, by its text: a list answer arriving before the choice cannot change it.
    m_deletePlate = m_arrayData.at(rowIndex).plate;
    auto* alert = new platform::AlertController(QString(), QStringLiteral("确定要移除该车牌吗?"));
    alert->setObjectName(QStringLiteral("removeAlert"));
    // The screen is held weakly, so a choice made after it is gone does nothing.
    QPointer<LMPersonalPlateBindViewController> screen(this);
    // "删除" is the phone alert's cancel button; Escape here means keeping the plate.
    alert->addAction({QStringLiteral("删除"), platform::AlertAction::Style::Destructive, [screen] {
                          if (screen)
                              screen->removePlate();
                      }});
    alert->addAction({QStringLiteral("保留"), platform::AlertAction::Style::Cancel, [screen] {
                          if (!screen)
                              return;
                          // reloadData replaces every row with a new one, so the swiped row is
                          // also rebuilt.
                          screen->m_deletePlate.clear();
                          screen->reloadData();
                      }});
    presentViewController(alert, true);
}

// A cleared QString is null, so the null check skips the call when no plate is chosen or the
// choice was kept.
void LMPersonalPlateBindViewController::removePlate()
{
    // One removal at a time: the row chosen meanwhile stays in the list, to be removed again.
    if (m_deletePlate.isNull() || m_plateRemove.isActive())
        return;
    // The plate is copied, so the answer removes the plate that was sent even if m_deletePlate
    // changes meanwhile.
    const QString plate = m_deletePlate;
    m_plateRemove = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/plate/delete"),
        QJsonObject{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()}, {QStringLiteral("plate"), plate}},
        LMRequestTypePOST,
        [this, plate](const QJsonValue&, int, const QString&) {
            // The first row with a matching plate is removed from the local list; no new list
            // request is sent.
            for (int i = 0; i < m_arrayData.size(); ++i) {
                if (m_arrayData.at(i).plate == plate) {
                    m_arrayData.removeAt(i);
                    break;
                }
            }
            reloadData();
            // The choice is cleared only if it is still this plate, so a plate chosen meanwhile
            // stays pending.
            if (m_deletePlate == plate)
                m_deletePlate.clear();
            toast(QStringLiteral("删除成功"));
        },
        [this](const QString& explain) { toast(explain); });
    RequestProgress::show(m_plateRemove);
}
