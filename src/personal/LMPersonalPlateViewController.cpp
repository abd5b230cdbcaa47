// The single-plate screen: a province button and the plate's five characters, saved on the device.
// Opens nothing but its alert.
#include "personal/LMPersonalPlateViewController.h"

#include <QMouseEvent>

#include "platform/AlertController.h"
#include "platform/NavigationController.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataSet.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"

namespace {

// Builds the save button's stylesheet from a hex colour given without its "#"; numberTextDidChange
// switches between "87CEFA" (pale, incomplete) and "2da6ec" (blue, complete).
QString buttonStyle(const char* background)
{
    return QStringLiteral("QPushButton { background: #%1; color: #ffffff; border: none; border-radius: 5px; }")
        .arg(QLatin1String(background));
}

} // namespace

LMPersonalPlateViewController::LMPersonalPlateViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// The scale factors and sizes must be set before the create* calls, because each of those calls
// reads them and moves m_contentY down. The tip, the input row, the save button and the save tip
// are therefore stacked in that order, and resetting m_contentY to 0 makes each load start at the
// top.
void LMPersonalPlateViewController::viewDidLoad()
{
    LMNaviBaseViewController::viewDidLoad();
    setShowNaviBar(false);
    setTitle(QStringLiteral("车牌绑定"));
    m_contentY = 0;
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    // Base sizes are scaled by the device factors; for example, a width factor of 1.5 gives a 15
    // px side margin and a 120 px wide province button.
    m_leftWidth = 10 * m_widthBL;
    m_plateBtnWidth = 80 * m_widthBL;
    m_plateBtnHeight = 40 * m_heightBL;
    m_saveBtnHeight = 45 * m_heightBL;
    createInputPlateTip();
    createCarPlateInput();
    createSaveBtn();
    createSaveTip();
}

void LMPersonalPlateViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen hides its own bar through setShowNaviBar(false) but shows the navigation
    // controller's bar. It does this only when it is inside a navigation controller.
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, animated);
}

void LMPersonalPlateViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // Dropping focus on the way out ends any editing still open in the plate field.
    tagBackAction();
}

// A press anywhere on the background ends editing; accepting the event keeps it from reaching the
// parent.
void LMPersonalPlateViewController::mousePressEvent(QMouseEvent* event)
{
    tagBackAction();
    event->accept();
}

void LMPersonalPlateViewController::tagBackAction()
{
    // The QPointer is null before createCarPlateInput runs or after the field is destroyed, so the
    // check keeps this method usable at any time.
    if (m_textField_plate)
        m_textField_plate->clearFocus();
}

void LMPersonalPlateViewController::createInputPlateTip()
{
    // The tip sits 20 × the height factor below the top, and its height is 16 × the height factor.
    m_contentY += 20 * m_heightBL;
    auto* tip = new QLabel(this);
    tip->setObjectName(QStringLiteral("inputPlateTip"));
    // Our own fixed text; only "澜A" (characters 10 and 11) is blue and a point larger.
    tip->setTextFormat(Qt::RichText);
    tip->setText(QStringLiteral("<span style=\"color:#7f7f7f; font-size:%1px\">输入车牌号，点击“</span>"
                                "<span style=\"color:#2da6ec; font-size:%2px\">澜A</span>"
                                "<span style=\"color:#7f7f7f; font-size:%1px\">”可切换省份和地区</span>")
                     .arg(qRound(15 * m_widthBL))
                     .arg(qRound(16 * m_widthBL)));
    tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The tip spans the width between the two side margins, so the view's width must already be
    // final when this runs.
    tip->setGeometry(QRectF(m_leftWidth, m_contentY, width() - 2 * m_leftWidth, 16 * m_heightBL).toRect());
}

void LMPersonalPlateViewController::createCarPlateInput()
{
    // The input row starts 26 × the width factor below the tip's top, and the province button and
    // the field share that y.
    m_contentY += 26 * m_widthBL;
    m_button_province = new QPushButton(QStringLiteral("澜A"), this);
    m_button_province->setObjectName(QStringLiteral("button_province"));
    m_button_province->setFont(LMTool::sharedServer().fontsCustomWithSize(20 * m_widthBL, 0));
    m_button_province->setStyleSheet(
        QStringLiteral("QPushButton { background: #2da6ec; color: #ffffff; border: none; }"));
    m_button_province->setGeometry(QRectF(m_leftWidth, m_contentY, m_plateBtnWidth, m_plateBtnHeight).toRect());
    connect(m_button_province, &QPushButton::clicked, this, &LMPersonalPlateViewController::provinceBtnAction);

    m_textField_plate = new QLineEdit(this);
    m_textField_plate->setObjectName(QStringLiteral("textField_plate"));
    m_textField_plate->setPlaceholderText(QStringLiteral("请输入车牌号码"));
    m_textField_plate->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    m_textField_plate->setClearButtonEnabled(true);
    m_textField_plate->setStyleSheet(
        QStringLiteral("QLineEdit { background: #ffffff; border: none; selection-background-color: #a9a9a9; }"));
    // The field starts at the province button's right edge and fills the rest of the row up to the
    // right margin.
    m_textField_plate->setGeometry(
        QRectF(m_leftWidth + m_plateBtnWidth, m_contentY, width() - 2 * m_leftWidth - m_plateBtnWidth, m_plateBtnHeight)
            .toRect());
    // Every text change goes through numberTextDidChange, including the setText that truncates an
    // over-long entry.
    connect(m_textField_plate, &QLineEdit::textChanged, this, &LMPersonalPlateViewController::numberTextDidChange);
}

void LMPersonalPlateViewController::createSaveBtn()
{
    // The save button is placed 40 × the height factor below the input row's bottom.
    m_contentY += 40 * m_heightBL + m_plateBtnHeight;
    m_button_save = new QPushButton(QStringLiteral("保存"), this);
    m_button_save->setObjectName(QStringLiteral("button_save"));
    m_button_save->setFont(LMTool::sharedServer().fontsCustomWithSize(16 * m_widthBL, 0));
    m_button_save->setStyleSheet(buttonStyle("87CEFA"));
    // The button starts pale with "selected" false and m_grayGesture true, so a tap before any
    // typing shows the alert instead of saving.
    m_button_save->setProperty("selected", false);
    m_button_save->setGeometry(QRectF(m_leftWidth, m_contentY, width() - 2 * m_leftWidth, m_saveBtnHeight).toRect());
    m_grayGesture = true;
    connect(m_button_save, &QPushButton::clicked, this, &LMPersonalPlateViewController::saveButtonTapped);
}

void LMPersonalPlateViewController::createSaveTip()
{
    m_contentY += 10 * m_heightBL + m_saveBtnHeight;
    auto* tip = new QLabel(QStringLiteral("请绑定真实有效的车牌号，否则将无法正常使用车牌付费等功能"), this);
    tip->setObjectName(QStringLiteral("saveTip"));
    tip->setTextFormat(Qt::PlainText);
    tip->setWordWrap(true);
    tip->setFont(LMTool::sharedServer().fontsCustomWithSize(15 * m_widthBL, 0));
    tip->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; background: transparent; }"));
    // The save tip's height comes from wrapping its text at the label width, capped at 100 px.
    const int tipWidth = qRound(width() - 2 * m_leftWidth);
    const QRect fitted = tip->fontMetrics().boundingRect(QRect(0, 0, tipWidth, 100), Qt::TextWordWrap, tip->text());
    tip->setGeometry(qRound(m_leftWidth), qRound(m_contentY), tipWidth, qMin(fitted.height(), 100));
}

void LMPersonalPlateViewController::saveButtonTapped()
{
    // This is the single click handler, and it switches on m_grayGesture: an incomplete plate gets
    // the alert and a complete one is saved.
    if (m_grayGesture)
        touchBtnAction();
    else
        saveBtnAction();
}

void LMPersonalPlateViewController::numberTextDidChange()
{
    const QString text = m_textField_plate->text();
    // Extra characters are cut to five. That setText emits textChanged again and re-enters here
    // with five characters, where the completeness check runs; the early return keeps the check
    // from also running on the over-long text.
    if (text.size() > kFieldLength)
        return m_textField_plate->setText(text.left(kFieldLength)); // comes back here with five
    // The province text "澜A" has two characters, so only exactly five field characters give seven.
    // For example, "12345" turns the button blue, while "1234" keeps it pale.
    const bool complete = m_button_province->text().size() + text.size() == kPlateLength;
    m_button_save->setStyleSheet(buttonStyle(complete ? "2da6ec" : "87CEFA"));
    m_button_save->setProperty("selected", complete);
    m_grayGesture = !complete;
    // Once the plate is complete, focus leaves the field.
    if (complete)
        tagBackAction();
}

void LMPersonalPlateViewController::touchBtnAction()
{
    // The alert has a single default action with no handler, so dismissing it only closes it.
    auto* alert = new platform::AlertController(QStringLiteral("提示"), QStringLiteral("请正确输入车牌号码"));
    alert->addAction({QStringLiteral("好的"), platform::AlertAction::Style::Default, {}});
    presentViewController(alert, true);
}

void LMPersonalPlateViewController::saveBtnAction()
{
    // The province text and the field text are joined and stored as one string, for example "澜A" +
    // "12345" → "澜A12345". Nothing is shown afterwards.
    LMLocalDataSet::shared().plate(m_button_province->text() + m_textField_plate->text());
}
