#pragma once

#include "ui/PlateKeyboard.h"

// The letter-and-digit keyboard: the ten digits and the 26 capitals, 36 keys in rows of 10, 10, 10 and 6.
class PlateAbView : public PlateKeyboard
{
    Q_OBJECT
public:
    // The mode is the sheet's and changes nothing.
    PlateAbView(unsigned mode, int buttonTag, QWidget* parent = nullptr);

    static QStringList keyTexts();
};
