/*
 * Builds the widgets the order detail screens share, each a new child of the given parent except
 * the table's content, which has no parent until setContent hands it to the scroll area. A screen
 * makes the table, fills a content widget with rows, labels and a footer button, then calls
 * setContent with the bottom of what it placed.
 */
#include "parking/OrderDetailLook.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "services/LMTool.h"

const QString& OrderDetailLook::grey()
{
    static const QString style = QStringLiteral("color: rgb(127, 127, 127);");
    return style;
}

QFont OrderDetailLook::font(double size)
{
    return LMTool::sharedServer().fontsCustomWithSize(size, 0);
}

QLabel* OrderDetailLook::label(QWidget* parent, const QString& name, const QString& text, double size,
                               const QString& style)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so order fields are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font(size));
    label->setStyleSheet(style);
    return label;
}

QScrollArea* OrderDetailLook::tableView(QWidget* screen)
{
    auto* table = new QScrollArea(screen);
    table->setObjectName(QStringLiteral("tableView"));
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setGeometry(screen->rect());
    return table;
}

QWidget* OrderDetailLook::tableContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tableContent"));
    content->setStyleSheet(QStringLiteral("#tableContent { background: rgb(236, 236, 236); }"));
    return content;
}

QWidget* OrderDetailLook::row(QWidget* content, const QString& name, const QRectF& frame)
{
    auto* row = new QWidget(content);
    row->setObjectName(name);
    // The white background is bound to the row's own object name, so the style does not cascade
    // onto the labels placed inside it.
    row->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(name));
    row->setGeometry(frame.toRect());
    return row;
}

void OrderDetailLook::setContent(QScrollArea* table, QWidget* content, int bottom)
{
    // The width comes from the screen holding the table, and the height is the larger of bottom
    // and the table's own. For example, a bottom of 400 in a 667-point table gives 667, so the
    // grey fills the rest of the screen.
    content->resize(table->parentWidget()->width(), qMax(bottom, table->height()));
    table->setWidget(content);
}

QPushButton* OrderDetailLook::footerButton(QWidget* footer, const QString& name, const QString& title, double widthBL,
                                           double heightBL)
{
    auto* button = new QPushButton(title, footer);
    button->setObjectName(name);
    button->setFont(font(18));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2da6ec; color: white; border: none; }"));
    // In a footer 60 height-units tall, a button 25 down and 35 high ends exactly at the footer's
    // bottom.
    button->setGeometry(QRectF(10 * widthBL, 25 * heightBL, footer->width() - 20 * widthBL, 35 * heightBL).toRect());
    return button;
}
