#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The look the order detail and the renewal share: a grey table filling the screen, white rows of
// plain-text labels in the system font, and a footer with the wide blue button.
class OrderDetailLook
{
public:
    // "color: rgb(127, 127, 127);": the grey of the secondary lines.
    static const QString& grey();
    // The system font at the size.
    static QFont font(double size);
    // A plain-text label in the system font at the size, styled.
    static QLabel* label(QWidget* parent, const QString& name, const QString& text, double size, const QString& style);

    // The table ("tableView"): the screen's whole view, no frame and no scroll bars.
    static QScrollArea* tableView(QWidget* screen);
    // The table's grey content ("tableContent"), to be handed to setContent once filled.
    static QWidget* tableContent();
    // A white row of the content at the frame.
    static QWidget* row(QWidget* content, const QString& name, const QRectF& frame);
    // Gives the table its content, as wide as the screen and at least as tall as the table.
    static void setContent(QScrollArea* table, QWidget* content, int bottom);

    // The footer's button: blue with a white title in the system font 18, 10 in from either side,
    // 25 down and 35 high, scaled by the screen's ratios.
    static QPushButton* footerButton(QWidget* footer, const QString& name, const QString& title, double widthBL,
                                     double heightBL);
};
