#include "platform/AlertController.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "platform/SoftKeyboard.h"

namespace platform {

namespace {
constexpr int kCardWidth = 270;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

AlertController::AlertController(const QString& title, const QString& message, QWidget* parent)
    : ViewController(parent)
    , m_message(message)
{
    setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("alertController"));
    // A field of the alert raises the phone's keyboard: the card moves into the room above it.
    connect(&SoftKeyboard::shared(), &SoftKeyboard::willShow, this, &AlertController::placeCard);
    connect(&SoftKeyboard::shared(), &SoftKeyboard::willHide, this, &AlertController::placeCard);
}

AlertController::~AlertController()
{
    // The keyboard may announce itself while the base classes tear the alert down (its field losing the
    // focus): the card is not placed any more by then.
    disconnect(&SoftKeyboard::shared(), nullptr, this, nullptr);
}

void AlertController::addAction(const AlertAction& action)
{
    m_actions.append(action);
}

QPushButton* AlertController::buttonForAction(const QString& title) const
{
    if (!m_card)
        return nullptr;
    for (QPushButton* button : m_card->findChildren<QPushButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

QLineEdit* AlertController::addTextField()
{
    auto* field = new QLineEdit(m_card ? m_card : this);
    field->setObjectName(QStringLiteral("alertTextField"));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffff; color: black; border: 1px solid #c8c8c8; "
                                        "border-radius: 4px; padding: 0 4px; min-height: 26px; font-size: 14px; }"));
    m_textFields.append(field);
    return field;
}

QList<QLineEdit*> AlertController::textFields() const
{
    QList<QLineEdit*> fields;
    for (const QPointer<QLineEdit>& field : m_textFields) {
        if (field)
            fields.append(field);
    }
    return fields;
}

void AlertController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (const QList<QLineEdit*> fields = textFields(); !fields.isEmpty())
        fields.first()->setFocus(Qt::OtherFocusReason);
}

void AlertController::loadView()
{
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("alertCard"));
    m_card->setStyleSheet(QStringLiteral(
        "#alertCard { background: #f8f8f8; border-radius: 12px; }"
        "QLabel { color: black; background: transparent; }"
        "QPushButton { border: none; border-top: 1px solid #d0d0d0; background: transparent; color: #007aff;"
        " font-size: 17px; min-height: 44px; }"
        "QPushButton:pressed { background: #e6e6e6; }"));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(4);
    if (!title().isEmpty()) {
        auto* label = makeLabel(m_card, QStringLiteral("alertTitle"), title(), 17, true);
        label->setContentsMargins(16, 0, 16, 0);
        column->addWidget(label);
    }
    if (!m_message.isEmpty()) {
        auto* label = makeLabel(m_card, QStringLiteral("alertMessage"), m_message, 13, false);
        label->setContentsMargins(16, 0, 16, 0);
        column->addWidget(label);
    }
    for (QLineEdit* field : textFields()) {
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (const int index = onlyActionOf(AlertAction::Style::Default); index >= 0)
                trigger(index);
        });
        field->setParent(m_card);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 6, 16, 0);
        row->addWidget(field);
        column->addLayout(row);
    }
    column->addSpacing(14);
    // Two buttons share a row, as on the phone; more go one under the other.
    QBoxLayout* buttons =
        m_actions.size() == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout) : static_cast<QBoxLayout*>(new QVBoxLayout);
    buttons->setSpacing(0);
    for (int i = 0; i < m_actions.size(); ++i) {
        auto* button = new QPushButton(m_actions.at(i).title, m_card);
        button->setObjectName(QStringLiteral("alertAction"));
        button->setFocusPolicy(Qt::NoFocus);
        if (m_actions.at(i).style == AlertAction::Style::Cancel)
            button->setStyleSheet(QStringLiteral("font-weight: bold;"));
        if (m_actions.at(i).style == AlertAction::Style::Destructive)
            button->setStyleSheet(QStringLiteral("color: #ff3b30;"));
        connect(button, &QPushButton::clicked, this, [this, i] { trigger(i); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    placeCard();
}

void AlertController::trigger(int index)
{
    if (m_triggered)
        return;
    m_triggered = true;
    const auto handler = m_actions.at(index).handler;
    dismissViewController(true, [handler] {
        if (handler)
            handler();
    });
}

int AlertController::onlyActionOf(AlertAction::Style style) const
{
    int found = -1;
    for (int i = 0; i < m_actions.size(); ++i) {
        if (m_actions.at(i).style != style)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

void AlertController::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // An alert of one button and no field answers Enter and Escape with that button.
    if (m_actions.size() == 1 && m_textFields.isEmpty() &&
        (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        trigger(0);
        return;
    }
    if (key == Qt::Key_Escape) {
        if (const int index = onlyActionOf(AlertAction::Style::Cancel); index >= 0) {
            trigger(index);
            return;
        }
    }
    ViewController::keyPressEvent(event);
}

void AlertController::placeCard()
{
    if (!m_card)
        return;
    m_card->setFixedWidth(width() > kCardWidth + 20 ? kCardWidth : qMax(100, width() - 20));
    m_card->adjustSize();
    const int room = height() - (SoftKeyboard::shared().isShown() ? SoftKeyboard::keyboardHeight : 0);
    m_card->move((width() - m_card->width()) / 2, qMax(0, (room - m_card->height()) / 2));
}

void AlertController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    placeCard();
}

void AlertController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

} // namespace platform
