/*
 * A bar that shows a centred title with either a left button taken from a NavigationItem or a back
 * button. setContent binds the item and routes its changed signal to refresh. refresh rebuilds the
 * title's colour and font, the buttons' text, icons and visibility from the stored tints and
 * attributes, and then lays the children out. layoutItems places every child in the bottom
 * barHeight pixels, so any extra height stays above them. The left button reads its action at the
 * moment of the click, and the back button only emits backRequested.
 */
#include "platform/NavigationBar.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "platform/NavigationItem.h"

namespace platform {

namespace {

// Bar images are drawn in the bar's tint, keeping only their shape.
QPixmap tinted(const QPixmap& source, const QColor& color)
{
    // A null pixmap or an invalid colour comes back untouched; otherwise the image keeps its alpha
    // and its colours are replaced.
    if (source.isNull() || !color.isValid())
        return source;
    QPixmap result(source.size());
    // With the source's pixel ratio, the fill rectangle below is in device-independent units and
    // still covers the whole image on high-density screens.
    result.setDevicePixelRatio(source.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, source);
    // SourceIn paints the colour only where the drawn image has alpha, scaled by it, so
    // transparent areas stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), source.deviceIndependentSize().toSize()), color);
    return result;
}

void styleButton(QToolButton* button)
{
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
}

} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_barTint(0xf7, 0xf7, 0xf7)
    , m_tint(0x00, 0x7a, 0xff)
    , m_title(new QLabel(this))
    , m_left(new QToolButton(this))
    , m_back(new QToolButton(this))
{
    setObjectName(QStringLiteral("navigationBar"));
    QFont titleFont = font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_titleAttributes = {QColor(Qt::black), titleFont};
    m_title->setObjectName(QStringLiteral("navigationBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_left->setObjectName(QStringLiteral("navigationBarLeftItem"));
    m_back->setObjectName(QStringLiteral("navigationBarBackItem"));
    styleButton(m_left);
    styleButton(m_back);
    m_left->hide();
    m_back->hide();
    connect(m_left, &QToolButton::clicked, this, [this] {
        // Read the item at the moment of the tap: the screen may have changed it, or be gone.
        if (!m_item || !m_item->hasLeftBarButtonItem())
            return;
        const auto action = m_item->leftBarButtonItem().action;
        if (action)
            action();
    });
    connect(m_back, &QToolButton::clicked, this, &NavigationBar::backRequested);
    // With no item and a null back title, both buttons stay hidden; the call applies the default
    // title colour and font.
    refresh();
}

void NavigationBar::setBarTintColor(const QColor& color)
{
    m_barTint = color;
    // Only painting reads the bar tint, so a repaint is enough; the text tint changes icons and
    // palettes, which is why its setter calls refresh.
    update();
}

void NavigationBar::setTintColor(const QColor& color)
{
    m_tint = color;
    refresh();
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& attributes)
{
    m_titleAttributes = attributes;
    refresh();
}

void NavigationBar::setContent(const QString& title, NavigationItem* item, const QString& backTitle)
{
    // Connections are swapped only when the item object changes, so passing the same item again
    // does not connect changed a second time.
    if (m_item != item) {
        // With a null signal and slot, every connection from the old item to this bar is dropped.
        if (m_item)
            disconnect(m_item, nullptr, this, nullptr);
        m_item = item;
        if (item)
            connect(item, &NavigationItem::changed, this, &NavigationBar::refresh);
    }
    m_title->setText(title);
    m_backTitle = backTitle;
    refresh();
}

QString NavigationBar::titleText() const
{
    return m_title->text();
}

void NavigationBar::refresh()
{
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_titleAttributes.foregroundColor);
    m_title->setPalette(palette);
    m_title->setFont(m_titleAttributes.font);

    const bool hasLeft = m_item && m_item->hasLeftBarButtonItem();
    if (hasLeft) {
        const BarButtonItem& item = m_item->leftBarButtonItem();
        const QPixmap image = tinted(item.image, m_tint);
        m_left->setIcon(QIcon(image));
        m_left->setIconSize(image.isNull() ? QSize() : image.deviceIndependentSize().toSize());
        // An item without an image shows its title as text; an item with an image shows only the
        // tinted icon at the image's logical size.
        m_left->setText(item.image.isNull() ? item.title : QString());
        m_left->setToolButtonStyle(item.image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }
    m_left->setVisible(hasLeft);
    m_back->setText(QStringLiteral("‹ ") + m_backTitle);
    // A back title that is empty but not null still shows the button, with the arrow alone.
    m_back->setVisible(!hasLeft && !m_backTitle.isNull());
    for (QToolButton* button : {m_left, m_back}) {
        QPalette p = button->palette();
        p.setColor(QPalette::ButtonText, m_tint);
        button->setPalette(p);
    }
    layoutItems();
    update();
}

void NavigationBar::layoutItems()
{
    const int top = height() - barHeight;
    const int side = 70;
    // The title leaves 70 pixels on each side: on a bar 375 wide it starts at x 70 and is 235
    // wide, and below 140 its width is zero.
    m_title->setGeometry(side, top, qMax(0, width() - 2 * side), barHeight);
    // A hidden button is laid out when it is shown (refresh): measuring its text would load a font for nothing.
    for (QToolButton* button : {m_left, m_back}) {
        if (button->isHidden())
            continue;
        // The width is the size hint plus 8, clamped to the 70-pixel side, so a hint of 90 gives
        // 70 and the button stays clear of the title.
        const int w = qBound(barHeight, button->sizeHint().width() + 8, side);
        button->setGeometry(0, top, w, barHeight);
    }
}

void NavigationBar::resizeEvent(QResizeEvent*)
{
    layoutItems();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_barTint);
    // A one-pixel line along the bottom edge, in black at alpha 60 of 255.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 60));
}

} // namespace platform
