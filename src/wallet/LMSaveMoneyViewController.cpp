// The older recharge form: balance, amount and payment type; it checks the amount and goes no further.
// Opens nothing but its alert.
#include "wallet/LMSaveMoneyViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/AlertController.h"
#include "platform/NavigationController.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLog.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"
#include "wallet/RechargeAmount.h"

namespace {

// Cells carry their row index under this property. `eventFilter` reads it on mouse release, and
// any watched object without it, such as the amount field, returns an invalid QVariant and is
// skipped.
const char* const kRowProperty = "row";

// For example, `labelStyle("7f7f7f")` gives "QLabel { color: #7f7f7f; background: transparent; }".
// The background argument is inserted as written, so it must include its own '#'.
QString labelStyle(const char* color, const char* background = "transparent")
{
    return QStringLiteral("QLabel { color: #%1; background: %2; }")
        .arg(QLatin1String(color), QLatin1String(background));
}

// The fixed object name lets `updateTableViewAccessoryView` find and delete a cell's mark before
// adding a new one. The image name is kept as a property on the label.
QLabel* accessory(const QString& image, QWidget* parent)
{
    auto* view = new QLabel(parent);
    view->setObjectName(QStringLiteral("accessoryView"));
    view->setScaledContents(true);
    view->setProperty("imageName", image);
    view->setPixmap(LMTool::sharedServer().getImageFromTBBundleWithImageName(image));
    return view;
}

} // namespace

LMSaveMoneyViewController::LMSaveMoneyViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// The create calls must run in this order. Each one places itself at `m_contentY` and advances it,
// and `createMyMoneyLabel` also measures the title width and height that the later rows reuse. The
// type names and icon names are parallel lists indexed by row.
void LMSaveMoneyViewController::viewDidLoad()
{
    if (navigationController())
        navigationController()->setToolbarHidden(false, true);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("账户充值"));
    LMAccountScreens::setBackground(this, QStringLiteral("ffffff"));
    m_scaleWidth = float(LMDevice::screenBLWithWidth());
    m_myMoneyLabelHeight = 64 * m_scaleWidth;
    m_saveMoneyTypeCellHeight = 48 * m_scaleWidth;
    m_saveMoneyTypeTitleHieght = 24 * m_scaleWidth;
    m_contentY = 0;
    m_saveMoneyTypeArray = {QStringLiteral("支付宝"), QStringLiteral("微信"), QStringLiteral("银联在线")};
    m_saveMoneyTypeIconArray = {QStringLiteral("my/alipayIcon"), QStringLiteral("public/weixin"),
                                QStringLiteral("my/bank")};
    createMyMoneyLabel();
    createSavemoneyAndMoneyForLine();
    createSaveMoneyLabel();
    createSaveMoneyForLine();
    createSaveMoneyTypeTableView();
    createSaveMoneyBtn();
}

// The balance is read again from local data on every appearance, not only when the view loads.
void LMSaveMoneyViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    updateMyMoney(LMLocalDataGet::shared().myMoney());
}

void LMSaveMoneyViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    if (m_textField_saveMoney && m_textField_saveMoney->hasFocus())
        m_textField_saveMoney->clearFocus();
}

// The balance is shown with two decimals, so 12.5 becomes "12.50元".
void LMSaveMoneyViewController::updateMyMoney(double money)
{
    if (m_label_myMoney)
        m_label_myMoney->setText(QString::asprintf("%.2f元", money));
}

QLabel* LMSaveMoneyViewController::grayLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    label->setStyleSheet(labelStyle("7f7f7f"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// This draws a full-width grey band at the current y and moves y past it. With a scale of 1 and
// `m_contentY` at 64, a 10-unit strip covers 64 to 74 and leaves y at 74.
void LMSaveMoneyViewController::strip(double stripHeight)
{
    auto* line = new QWidget(this);
    line->setStyleSheet(QStringLiteral("background: #ececec;"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setGeometry(QRectF(0, m_contentY, width(), stripHeight).toRect());
    m_contentY += float(stripHeight);
}

// The title's fitted text size, measured inside a 300-wide box of the row height, becomes the
// width of every left-hand title. The amount field and the balance then start at the same x.
void LMSaveMoneyViewController::createMyMoneyLabel()
{
    const float s = m_scaleWidth;
    QLabel* title = grayLabel(QStringLiteral("账户余额："), this);
    title->setObjectName(QStringLiteral("myMoneyTitle"));
    const QRect fitted =
        title->fontMetrics().boundingRect(QRect(0, 0, 300, int(m_myMoneyLabelHeight)), 0, title->text());
    m_leftTitleWidth = float(fitted.width());
    m_leftTitleHeight = float(fitted.height());
    title->setGeometry(QRectF(10 * s, m_contentY, m_leftTitleWidth, m_myMoneyLabelHeight).toRect());
    m_label_myMoney = grayLabel(QString(), this);
    m_label_myMoney->setObjectName(QStringLiteral("label_myMoney"));
    m_label_myMoney->setStyleSheet(labelStyle("ff6600", "#ffffff"));
    m_label_myMoney->setGeometry(QRectF(10 * s + m_leftTitleWidth, m_contentY, 200, m_myMoneyLabelHeight).toRect());
    m_contentY += m_myMoneyLabelHeight;
}

void LMSaveMoneyViewController::createSavemoneyAndMoneyForLine()
{
    strip(10 * m_scaleWidth);
}

void LMSaveMoneyViewController::createSaveMoneyLabel()
{
    const float s = m_scaleWidth;
    QLabel* title = grayLabel(QStringLiteral("金         额"), this);
    title->setObjectName(QStringLiteral("saveMoneyTitle"));
    title->setGeometry(QRectF(10 * s, m_contentY, m_leftTitleWidth, m_myMoneyLabelHeight).toRect());

    const double fieldX = 10 * s + m_leftTitleWidth;
    // This centres the field vertically in its row: with a row of 64 and a text height of 20, the
    // field starts 22 below the row top.
    const double fieldY = m_contentY + (m_myMoneyLabelHeight - m_leftTitleHeight) / 2;
    // The field runs from the end of the title to a right margin of 10 times the scale.
    const double fieldWidth = width() - 10 * s - fieldX;
    m_textField_saveMoney = new QLineEdit(this);
    m_textField_saveMoney->setObjectName(QStringLiteral("textField_saveMoney"));
    m_textField_saveMoney->setPlaceholderText(QStringLiteral("请输入充值金额"));
    m_textField_saveMoney->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    m_textField_saveMoney->setStyleSheet(
        QStringLiteral("QLineEdit { color: #7f7f7f; background: transparent; border: none; }"));
    m_textField_saveMoney->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textField_saveMoney->setClearButtonEnabled(true);
    // Pasting goes through the same rules (Ctrl+V); the menu's paste would pass them by.
    m_textField_saveMoney->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter vets each key press and paste before the line edit applies it.
    m_textField_saveMoney->installEventFilter(this);
    m_textField_saveMoney->setGeometry(QRectF(fieldX, fieldY, fieldWidth, m_leftTitleHeight).toRect());
    // Return drops focus, which hides the keyboard without submitting anything.
    connect(m_textField_saveMoney, &QLineEdit::returnPressed, m_textField_saveMoney, &QLineEdit::clearFocus);

    auto* underline = new QWidget(this);
    underline->setStyleSheet(QStringLiteral("background: #ff6600;"));
    underline->setAttribute(Qt::WA_StyledBackground);
    // The orange underline sits one pixel below the field and is one pixel high.
    underline->setGeometry(QRectF(fieldX, fieldY + m_leftTitleHeight + 1, fieldWidth, 1).toRect());
    m_contentY += m_myMoneyLabelHeight;
}

void LMSaveMoneyViewController::createSaveMoneyForLine()
{
    strip(20 * m_scaleWidth);
}

void LMSaveMoneyViewController::createSaveMoneyTypeTableView()
{
    const float s = m_scaleWidth;
    QLabel* title = grayLabel(QStringLiteral("充值方式"), this);
    title->setObjectName(QStringLiteral("saveMoneyTypeTitle"));
    title->setGeometry(QRectF(10 * s, m_contentY + 10 * s, m_leftTitleWidth, m_saveMoneyTypeTitleHieght).toRect());
    // y moves past the title and its 10-unit top gap before the table is placed.
    m_contentY += m_saveMoneyTypeTitleHieght + 10 * s;

    m_saveMoneyTypeTableView = new QWidget(this);
    m_saveMoneyTypeTableView->setObjectName(QStringLiteral("saveMoneyTypeTableView"));
    m_saveMoneyTypeTableView->setStyleSheet(
        QStringLiteral("#saveMoneyTypeTableView { background: #ffffff; border: 0.5px solid #ececec; }"));
    m_saveMoneyTypeTableView->setAttribute(Qt::WA_StyledBackground);
    // The table height is fixed at three cells, the same count as the three entries set in
    // `viewDidLoad`.
    const double tableWidth = width() - 10 * s;
    m_saveMoneyTypeTableView->setGeometry(
        QRectF(5 * s, m_contentY + 10 * s, tableWidth, 3 * m_saveMoneyTypeCellHeight).toRect());
    for (int row = 0; row < m_saveMoneyTypeArray.size(); ++row) {
        auto* cell = new QWidget(m_saveMoneyTypeTableView);
        cell->setObjectName(QStringLiteral("saveMoneyTypeTabelViewCell"));
        // The row property is what the mouse-release branch of `eventFilter` turns into a
        // selection.
        cell->setProperty(kRowProperty, row);
        cell->setGeometry(QRectF(0, row * m_saveMoneyTypeCellHeight, tableWidth, m_saveMoneyTypeCellHeight).toRect());
        cell->installEventFilter(this);
        auto* icon = new QLabel(cell);
        icon->setObjectName(QStringLiteral("imageView"));
        icon->setScaledContents(true);
        icon->setPixmap(LMTool::sharedServer().getImageFromTBBundleWithImageName(m_saveMoneyTypeIconArray.at(row)));
        // The icon is square, with a margin of 9 times the scale above and below: a 48-unit cell
        // at scale 1 gives a 30-unit icon.
        const double iconSide = m_saveMoneyTypeCellHeight - 18 * s;
        icon->setGeometry(QRectF(15 * s, 9 * s, iconSide, iconSide).toRect());
        QLabel* text = grayLabel(m_saveMoneyTypeArray.at(row), cell);
        text->setObjectName(QStringLiteral("textLabel"));
        text->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
        text->setGeometry(QRectF(25 * s + iconSide, 0, tableWidth / 2, m_saveMoneyTypeCellHeight).toRect());
        auto* bottom = new QWidget(cell);
        bottom->setStyleSheet(QStringLiteral("background: #ececec;"));
        bottom->setAttribute(Qt::WA_StyledBackground);
        bottom->setGeometry(QRectF(0, m_saveMoneyTypeCellHeight - 1, tableWidth, 1).toRect());
        QLabel* mark = accessory(QStringLiteral("maopao/like"), cell);
        // The 21×19 mark is centred vertically: in a 48-unit cell its top is at 14.5, which
        // `toRect` rounds.
        mark->setGeometry(QRectF(tableWidth - 36 * s, (m_saveMoneyTypeCellHeight - 19) / 2, 21, 19).toRect());
        m_cells.append(cell);
    }
    // y moves past the three rows plus a 70-unit gap, and the button is placed there.
    m_contentY += 3 * m_saveMoneyTypeCellHeight + 70 * s;
}

void LMSaveMoneyViewController::createSaveMoneyBtn()
{
    const float s = m_scaleWidth;
    auto* button = new QPushButton(QStringLiteral("确认充值"), this);
    button->setObjectName(QStringLiteral("saveMoneyButton"));
    button->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: #ff6600; color: #ffffff; border: none; border-radius: 5px; }"));
    button->setGeometry(QRectF(10 * s, m_contentY, width() - 20 * s, 48 * s).toRect());
    connect(button, &QPushButton::clicked, this, &LMSaveMoneyViewController::saveMoneyBtnAction);
}

// Every cell's mark is rebuilt: the old label is deleted, and only the cell at `row` gets the
// pressed image. A row outside 0 to 2 leaves every mark unpressed.
void LMSaveMoneyViewController::updateTableViewAccessoryView(int row)
{
    for (int i = 0; i < m_cells.size(); ++i) {
        QWidget* cell = m_cells.at(i);
        delete cell->findChild<QLabel*>(QStringLiteral("accessoryView"));
        QLabel* mark = accessory(i == row ? QStringLiteral("maopao/like_pre") : QStringLiteral("maopao/like"), cell);
        mark->setGeometry(
            QRectF(cell->width() - 36 * m_scaleWidth, (m_saveMoneyTypeCellHeight - 19) / 2, 21, 19).toRect());
        // Children added to a widget that is already visible stay hidden until `show()` is called,
        // so the new mark needs it.
        mark->show();
    }
    // The tapped type is looked at, and nothing follows from it.
}

// The verdict is given on the text as it would be after the edit. For example, "12.5" with
// position 4, nothing removed and "0" inserted is judged as the edit toward "12.50". A refusal is
// only logged, and on acceptance `m_isHaveDian` records whether that resulting text has a dot.
bool LMSaveMoneyViewController::shouldChangeCharacters(int position, int removed, const QString& inserted)
{
    const QString text = m_textField_saveMoney->text();
    const RechargeAmount::Verdict verdict = RechargeAmount::judge(text, position, removed, inserted);
    if (!verdict.accepted) {
        qCInfo(lcSystemLog).noquote() << verdict.refusal;
        return false;
    }
    m_isHaveDian = QString(text).replace(position, removed, inserted).contains(QLatin1Char('.'));
    return true;
}

bool LMSaveMoneyViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only the paste shortcut and printable keys are vetted. Backspace, delete and cursor keys
    // pass through unchecked.
    if (watched == m_textField_saveMoney && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QString inserted;
        if (key->matches(QKeySequence::Paste))
            inserted = QGuiApplication::clipboard()->text();
        else if (!key->text().isEmpty() && key->text().at(0).isPrint())
            inserted = key->text();
        if (!inserted.isEmpty()) {
            QLineEdit* field = m_textField_saveMoney;
            // A selection is replaced from its start: in "1234" with "23" selected, the position
            // is 1 and 2 characters are removed.
            const int position = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
            // Returning true consumes the event, so the line edit never applies the refused input.
            if (!shouldChangeCharacters(position, int(field->selectedText().size()), inserted))
                return true;
        }
    }
    // A release on a cell selects its row. It is handled whether or not a press started on the
    // same cell.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant row = watched->property(kRowProperty);
        if (row.isValid())
            updateTableViewAccessoryView(row.toInt());
    }
    // Every event, including accepted key presses, continues to the base filter.
    return LMNaviBaseViewController::eventFilter(watched, event);
}

// Text longer than eight characters is cut to its first eight: "123456789" becomes "12345678".
void LMSaveMoneyViewController::saveMoneyTextChange(QLineEdit* field)
{
    if (field && field->text().size() > 8)
        field->setText(field->text().left(8));
}

// Only the amount's fen value from `RechargeAmount::read` is tested. A zero value reaches the
// alert.
void LMSaveMoneyViewController::saveMoneyBtnAction()
{
    if (RechargeAmount::read(m_textField_saveMoney->text()).fen)
        return; // a valid amount goes nowhere on this form
    // The alert has a single default action with no handler, so dismissing it does nothing
    // further.
    auto* alert = new platform::AlertController(QStringLiteral("提示"), QStringLiteral("请正确输入充值金额！"));
    alert->addAction({QStringLiteral("好的"), platform::AlertAction::Style::Default, {}});
    presentViewController(alert, true);
}
