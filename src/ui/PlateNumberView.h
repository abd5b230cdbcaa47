#pragma once

#include "ui/PlateKeyboard.h"

// The province keyboard: 34 keys in rows of 10, 10, 10 and 4.
class PlateNumberView : public PlateKeyboard
{
    Q_OBJECT
public:
    // The mode is the sheet's and changes nothing.
    PlateNumberView(unsigned mode, int buttonTag, QWidget* parent = nullptr);

    static QStringList keyTexts();
};
