/*
 * Paints a rounded, opaque dark box over its whole frame and places two children once, from the
 * frame given: an activity indicator centred in it and a plain-text white title under the
 * indicator. The children are never moved again, so a later resize repaints the box at the new
 * size but leaves them where they were. Start and stop check the indicator's pointer and its
 * current state, so repeated calls do nothing.
 */
#include "ui/LMWaitActivityView.h"

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "platform/ActivityIndicatorView.h"
#include "services/LMTool.h"

namespace {
constexpr int kIndicatorSide = 60;
constexpr int kTitleHeight = 30;
constexpr double kTitleFontSize = 16;
constexpr qreal kCornerRadius = 10;
// Opaque: what lies under the box would show through a translucent one and blur the title.
const QColor kBoxColor(0x40, 0x40, 0x40);
} // namespace

LMWaitActivityView::LMWaitActivityView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("waitActivityView"));
    setGeometry(frame);

    const int w = frame.width();
    const int h = frame.height();
    m_waitAcitivity = new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::WhiteLarge, this);
    m_waitAcitivity->setObjectName(QStringLiteral("waitAcitivity"));
    // For a 120 by 120 frame: (120 - 60) / 2 = 30, so the indicator spans 30 to 90 on both axes.
    m_waitAcitivity->setGeometry((w - kIndicatorSide) / 2, (h - kIndicatorSide) / 2, kIndicatorSide, kIndicatorSide);

    m_waitTitleLabel = new QLabel(this);
    m_waitTitleLabel->setObjectName(QStringLiteral("waitTitleLabel"));
    m_waitTitleLabel->setTextFormat(Qt::PlainText);
    m_waitTitleLabel->setAlignment(Qt::AlignCenter);
    m_waitTitleLabel->setFont(LMTool::sharedServer().fontsCustomWithSize(kTitleFontSize, 0));
    // No label background, so the box painted beneath shows around the text.
    m_waitTitleLabel->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = m_waitTitleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_waitTitleLabel->setPalette(palette);
    // The title starts where the indicator ends: 30 + 60 = 90, and with its 30 points it reaches
    // 120, the frame's bottom.
    m_waitTitleLabel->setGeometry(0, (h - kIndicatorSide) / 2 + kIndicatorSide, w, kTitleHeight);
}

void LMWaitActivityView::setWaitTitle(const QString& title)
{
    m_waitTitleLabel->setText(title);
}

QString LMWaitActivityView::waitTitle() const
{
    return m_waitTitleLabel->text();
}

void LMWaitActivityView::startWaitAnimation()
{
    if (m_waitAcitivity && !m_waitAcitivity->isAnimating())
        m_waitAcitivity->startAnimating();
}

void LMWaitActivityView::stopWaitAnimation()
{
    if (m_waitAcitivity && m_waitAcitivity->isAnimating())
        m_waitAcitivity->stopAnimating();
}

bool LMWaitActivityView::getWaitAnimation() const
{
    return m_waitAcitivity && m_waitAcitivity->isAnimating();
}

void LMWaitActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(box, kBoxColor);
}
