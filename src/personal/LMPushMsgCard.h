#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

// The layout both message cards share: a right-aligned date, a rule, the plate line and a wrapped
// tip, each a child of the card, margins of 10 × the width factor. Labels are named for tests.
class LMPushMsgCard
{
public:
    // "%@月%@日  %@ : %@" from characters 5-12 of a digits date; a short date gives what it has.
    static QString dateText(const QString& date);
    // "车牌号：%@    泊位号：%@".
    static QString plateText(const QString& plate, const QString& devCode);

    // Lays out date, rule, plate line and tip on the white card; returns the bottom of the tip.
    static double layoutHead(QWidget* card, int width, const QString& date, const QString& plate, const QString& tip);
    // A 14-point grey label at that frame.
    static QLabel* label(QWidget* card, const char* name, const QString& text, const QRectF& frame,
                         Qt::Alignment alignment);
    // The blue action button, its right edge a margin from the card's, its top at y; returns it.
    static QPushButton* button(QWidget* card, const QString& title, double buttonWidth, double y);
    static double margin();
};
