/*
 * Builds the complaint card. The factory places the view, and build stacks the question date, a
 * rule and the wrapped question. When there is a reply, it adds the reply date, a rule and the
 * reply below. Heights come from fittedHeight, and the running y becomes both the card's height
 * and its size.
 */
#include "personal/LMSysMsgView.h"

#include <QLabel>

#include "services/LMDevice.h"
#include "services/LMTool.h"
#include "services/ValueText.h"

namespace {

constexpr int kDateHeight = 36;
constexpr int kFitBound = 200;

QColor hex(const char* text)
{
    return LMTool::sharedServer().colorWithHexString(QString::fromLatin1(text));
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const char* color, double fontSize,
              Qt::Alignment alignment)
{
    auto* view = new QLabel(parent);
    view->setObjectName(QLatin1String(name));
    view->setTextFormat(Qt::PlainText);
    view->setText(text);
    view->setAlignment(alignment);
    view->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, hex(color));
    view->setPalette(palette);
    return view;
}

// A 1 px separator drawn by filling the palette's window colour with grey.
QWidget* line(QWidget* parent, const QRect& frame)
{
    auto* view = new QWidget(parent);
    view->setGeometry(frame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, hex("ececec"));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    return view;
}

} // namespace

LMSysMsgView* LMSysMsgView::initCustomView(const QRect& frame, const LMSysMsgForAnswer* content, QWidget* parent)
{
    if (!content)
        return nullptr;
    auto* view = new LMSysMsgView(*content, parent);
    // Only the frame's position is used; the height is computed in build.
    view->move(frame.topLeft());
    view->build(frame.width());
    return view;
}

LMSysMsgView::LMSysMsgView(const LMSysMsgForAnswer& content, QWidget* parent)
    : QWidget(parent)
    , m_sysMsg(content)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

int LMSysMsgView::fittedHeight(const QString& text, int width, double fontSize)
{
    const QFontMetrics metrics(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    // Text is wrapped at the given width within a 200 px bound, so taller text is clipped to 200
    // px.
    const QRect fitted = metrics.boundingRect(QRect(0, 0, width, kFitBound), Qt::TextWordWrap, text);
    return qMin(fitted.height(), kFitBound);
}

void LMSysMsgView::build(int width)
{
    // The margin scales with the width factor, for example 10 px at 1.0.
    const int m = qRound(10 * LMDevice::screenBLWithWidth());
    const int w = width - 2 * m;

    QLabel* date = label(this, "questionDateLabel", LMSysMsgForAnswer::dateLine(m_sysMsg.questionDate), "7f7f7f", 14,
                         Qt::AlignLeft | Qt::AlignVCenter);
    date->setGeometry(m, 0, w, kDateHeight);
    line(this, QRect(0, kDateHeight, width, 1));

    // The question text is prefixed with "我：" and starts on an indented new line.
    const QString questionText = QStringLiteral("我：\n    %1").arg(ValueText::text(m_sysMsg.question));
    QLabel* question = label(this, "questionLabel", questionText, "7f7f7f", 14, Qt::AlignLeft | Qt::AlignTop);
    question->setWordWrap(true);
    const int questionHeight = fittedHeight(questionText, w, 14);
    question->setGeometry(m, m + kDateHeight, w, questionHeight);
    // For example, with a 10 px margin and a 40 px question, the reply part starts at 10 + 36 + 40
    // + 10 = 96.
    int y = m + kDateHeight + questionHeight + m;

    // Without a reply date, the card ends right after the question.
    if (m_sysMsg.hasAnswer()) {
        QLabel* answerDate = label(this, "answerDateLabel", LMSysMsgForAnswer::dateLine(m_sysMsg.answerDate), "9a9a9a",
                                   12, Qt::AlignRight | Qt::AlignVCenter);
        answerDate->setGeometry(m, y, w, kDateHeight);
        line(this, QRect(0, y + kDateHeight, width, 1));
        const QString answerText = QStringLiteral("回复：\n    %1").arg(ValueText::text(m_sysMsg.answer));
        QLabel* answer = label(this, "answerLabel", answerText, "2da6ec", 14, Qt::AlignLeft | Qt::AlignTop);
        answer->setWordWrap(true);
        const int answerHeight = fittedHeight(answerText, w, 14);
        answer->setGeometry(m, y + kDateHeight + m, w, answerHeight);
        // The reply adds its 36 px date row, a margin, its fitted height and a closing margin.
        y = y + kDateHeight + m + answerHeight + m;
    }
    m_height = y;
    // The card is resized to the frame's width and the computed height.
    resize(width, y);
}
