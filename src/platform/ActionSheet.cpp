#include "platform/ActionSheet.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace platform {

namespace {

QPushButton* makeButton(QWidget* parent, const QString& title, bool bold)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QStringLiteral("actionSheetButton"));
    button->setFocusPolicy(Qt::NoFocus);
    if (bold)
        button->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return button;
}

} // namespace

ActionSheet::ActionSheet(const QString& title, const QString& cancelTitle, const QStringList& otherTitles,
                         QWidget* parent)
    : ViewController(parent)
    , m_cancelTitle(cancelTitle)
    , m_otherTitles(otherTitles)
{
    setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("actionSheet"));
}

QPushButton* ActionSheet::buttonWithTitle(const QString& title) const
{
    if (!m_panel)
        return nullptr;
    for (QPushButton* button : m_panel->findChildren<QPushButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

void ActionSheet::showInView(ViewController* screen)
{
    if (screen)
        screen->presentViewController(this, true);
}

void ActionSheet::loadView()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("actionSheetPanel"));
    m_panel->setStyleSheet(QStringLiteral(
        "#actionSheetPanel { background: transparent; }"
        "#actionSheetGroup, QPushButton { background: #f8f8f8; border-radius: 10px; }"
        "QLabel { color: #8f8f8f; background: transparent; font-size: 13px; }"
        "QPushButton { border: none; color: #007aff; font-size: 18px; min-height: 50px; }"
        "#actionSheetGroup QPushButton { border-radius: 0; border-top: 1px solid #d0d0d0; background: transparent; }"
        "QPushButton:pressed { background: #e6e6e6; }"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(8);

    auto* group = new QWidget(m_panel);
    group->setObjectName(QStringLiteral("actionSheetGroup"));
    group->setAttribute(Qt::WA_StyledBackground);
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(0);
    if (!title().isEmpty()) {
        auto* label = new QLabel(title(), group);
        label->setObjectName(QStringLiteral("actionSheetTitle"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(40);
        groupColumn->addWidget(label);
    }
    for (int i = 0; i < m_otherTitles.size(); ++i) {
        QPushButton* button = makeButton(group, m_otherTitles.at(i), false);
        connect(button, &QPushButton::clicked, this, [this, i] { trigger(i + 1); });
        groupColumn->addWidget(button);
    }
    column->addWidget(group);
    QPushButton* cancel = makeButton(m_panel, m_cancelTitle, true);
    connect(cancel, &QPushButton::clicked, this, [this] { trigger(0); });
    column->addWidget(cancel);
    placePanel();
}

void ActionSheet::trigger(int index)
{
    if (m_triggered)
        return;
    m_triggered = true;
    const Handler handler = m_handler;
    dismissViewController(true, [handler, index] {
        if (handler)
            handler(index);
    });
}

void ActionSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        trigger(0);
        return;
    }
    ViewController::keyPressEvent(event);
}

void ActionSheet::mousePressEvent(QMouseEvent* event)
{
    // Only presses outside the panel reach the sheet itself.
    if (event->button() == Qt::LeftButton)
        trigger(0);
}

void ActionSheet::placePanel()
{
    if (!m_panel)
        return;
    m_panel->setFixedWidth(width());
    m_panel->adjustSize();
    m_panel->move(0, height() - m_panel->height());
}

void ActionSheet::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    placePanel();
}

void ActionSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

} // namespace platform
