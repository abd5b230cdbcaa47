/*
 * Makes one rounded white key per text, laid out ten to a row with sizes scaled by the device
 * factors, and gives key i the tag firstKeyTag + i. A click goes through buttonClick, which turns
 * the tag back into the text and hands it, with the keyboard's field tag, to the delegate if it
 * still exists.
 */
#include "ui/PlateKeyboard.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "platform/Config.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "ui/ImageGenerator.h"

namespace {

constexpr int kKeysPerRow = 10;

// A white key with rounded corners whose pressed background is a one-colour image.
class PlateKey : public QPushButton
{
public:
    PlateKey(const QString& text, QWidget* parent)
        : QPushButton(text, parent)
        , m_pressed(ImageGenerator::imageWithColor(QColor(45, 166, 236)))
    {
        setFocusPolicy(Qt::NoFocus); // a key never takes the focus from a text field
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), 5, 5);
        // The clip rounds the corners of the pressed image and of the white fill alike.
        painter.setClipPath(corners);
        if (isDown())
            painter.drawPixmap(rect(), m_pressed);
        else
            painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QPixmap m_pressed;
};

} // namespace

PlateKeyboard::PlateKeyboard(const QStringList& keys, int buttonTag, QWidget* parent)
    : QWidget(parent)
    , m_areaArray(keys)
    , m_buttonTag(buttonTag)
{
    // A click between the keys is on the keyboard, not on the screen beside it (which closes the sheet).
    setAttribute(Qt::WA_NoMousePropagation);
    const qreal w = LMDevice::screenBLWithWidth();
    const qreal h = LMDevice::screenBLWithHeight();
    const qreal screenWidth = platform::Config::shared().screenSize().width();
    // Two 3w side margins and nine 5w gaps leave the rest to ten keys: on a 320-wide screen with w
    // = 1, (320 - 6 - 45) / 10 = 26.9.
    const qreal keyWidth = (screenWidth - 2 * 3 * w - 9 * 5 * w) / kKeysPerRow;
    const qreal keyHeight = 40 * h;
    for (int i = 0; i < m_areaArray.size(); ++i) {
        const int row = i / kKeysPerRow;
        const int column = i % kKeysPerRow;
        const qreal x = 3 * w + column * (keyWidth + 5 * w);
        // Below a 10h top margin, each row adds a key height and a 10w gap: with h = w = 1, row 1
        // starts at 10 + 50 = 60.
        const qreal y = 10 * h + row * (keyHeight + 10 * w);
        auto* key = new PlateKey(m_areaArray.at(i), this);
        key->setGeometry(QRectF(x, y, keyWidth, keyHeight).toRect());
        platform::setTag(key, firstKeyTag + i);
        connect(key, &QPushButton::clicked, this, [this, key] { buttonClick(key); });
    }
}

void PlateKeyboard::buttonClick(QAbstractButton* button)
{
    // A null button or a tag outside the texts gives an index out of range, and the click reports
    // nothing.
    const int index = button ? platform::tag(button) - firstKeyTag : -1;
    if (index < 0 || index >= m_areaArray.size())
        return;
    if (PlateNumberViewDelegate* delegate = m_delegate.get())
        delegate->didTapButton(m_areaArray.at(index), m_buttonTag);
}

void PlateKeyboard::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.8203125f, 0.828125f, 0.84375f));
    painter.setPen(QColor(170, 170, 170)); // light grey, 1 point
    // Shrunk by one so the right and bottom edges of the outline fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
