/*
 * Draws a bordered box cut into equal places by thin separators, with a centred dot in each place
 * that shows as digits arrive, while a hidden line edit made on the first beginInput holds the
 * actual text. setPlaces has to come first, since it makes the dots and separators that
 * textDidChange and layoutPlaces work on. Every text change of the field passes through
 * textDidChange, which hands a full entry to the completion, cuts anything longer and refreshes
 * the dots.
 */
#include "ui/WXInputView.h"

#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {
constexpr int kDotSize = 8;
const QColor kLightGray(170, 170, 170);
} // namespace

WXInputView::WXInputView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WXInputView"));
    setGeometry(frame);
}

void WXInputView::setPlaces(int places)
{
    m_places = places;
    // Deleting the previous children first lets setPlaces be called again with another count
    // without leaving stale dots or separators behind.
    qDeleteAll(m_symbolArr);
    qDeleteAll(m_separators);
    m_symbolArr.clear();
    m_separators.clear();
    if (places <= 0)
        return;
    // One separator fewer than places: six places need five dividing lines.
    for (int i = 1; i < places; ++i) {
        auto* separator = new QFrame(this);
        separator->setStyleSheet(QStringLiteral("background-color: rgba(170, 170, 170, 128); border: none;"));
        separator->setAttribute(Qt::WA_TransparentForMouseEvents);
        separator->show();
        m_separators.append(separator);
    }
    for (int i = 0; i < places; ++i) {
        auto* dot = new QFrame(this);
        dot->setObjectName(QStringLiteral("symbol%1").arg(i));
        dot->setStyleSheet(
            QStringLiteral("background-color: black; border: none; border-radius: %1px;").arg(kDotSize / 2));
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        dot->hide();
        m_symbolArr.append(dot);
    }
    layoutPlaces();
}

void WXInputView::beginInput()
{
    if (!m_textField) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("textField"));
        // The number pad has digits only; a desktop keyboard has more, so the field refuses the rest.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
        field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
        // Never drawn: the dots are the only trace of the digits. It keeps a pixel so that it can hold
        // the focus.
        field->setEchoMode(QLineEdit::NoEcho);
        field->setFrame(false);
        field->setContextMenuPolicy(Qt::NoContextMenu);
        field->setDragEnabled(false);
        field->setStyleSheet(QStringLiteral("background: transparent; color: transparent; border: none;"));
        // Lowered so the dots and separators stack above it.
        field->setGeometry(0, 0, 1, 1);
        field->lower();
        field->show();
        connect(field, &QLineEdit::textChanged, this, &WXInputView::textDidChange);
        m_textField = field;
    }
    m_textField->setFocus(Qt::OtherFocusReason);
}

void WXInputView::textDidChange(const QString& text)
{
    const int length = int(text.size());
    // Only an exact fill calls the completion, and it runs before the dots are refreshed, so the
    // last dot appears after the callback returns.
    if (length == m_places && m_completion) {
        const Completion completion = m_completion; // the callback may replace it
        completion(text);
    }
    // With six places, pasting 12345678 leaves 123456 in the field, and the blocked signal means
    // this method does not run again for the shortened text.
    if (length > m_places && m_textField) {
        // Cutting the overflow is not a change of its own.
        const QSignalBlocker blocker(m_textField.data());
        m_textField->setText(text.left(m_places));
    }
    // length is the text before any cut, but there are only places dots, so an overflow simply
    // shows all of them.
    for (int i = 0; i < m_symbolArr.size(); ++i)
        m_symbolArr.at(i)->setVisible(i < length);
}

void WXInputView::layoutPlaces()
{
    if (m_places <= 0)
        return;
    const qreal width = this->width();
    const qreal height = this->height();
    // With width 240 and six places, separators stand at x 40, 80, 120, 160 and 200, and dot i is
    // centred at 40 × (i + 0.5), so the first dot's 8-pixel square starts at x 16.
    for (int i = 0; i < m_separators.size(); ++i)
        m_separators.at(i)->setGeometry(qRound(width * (i + 1) / m_places), 0, 1, int(height));
    for (int i = 0; i < m_symbolArr.size(); ++i) {
        const QPointF centre(width / m_places * (i + 0.5), height / 2);
        m_symbolArr.at(i)->setGeometry(qRound(centre.x() - kDotSize / 2.0), qRound(centre.y() - kDotSize / 2.0),
                                       kDotSize, kDotSize);
    }
}

void WXInputView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(kLightGray);
    // Shrunk by one pixel so that the right and bottom edges of the outline fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void WXInputView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPlaces();
}

void WXInputView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus asked for while the entry was hidden is taken now.
    if (m_textField)
        m_textField->setFocus(Qt::OtherFocusReason);
}
