/*
 * Fills the shared plate keyboard with thirty-six key texts: the digits first, then the capitals
 * in QWERTY order.
 */
#include "ui/PlateAbView.h"

PlateAbView::PlateAbView(unsigned mode, int buttonTag, QWidget* parent)
    : PlateKeyboard(keyTexts(), buttonTag, parent)
{
    Q_UNUSED(mode);
    setObjectName(QStringLiteral("plateAbView"));
}

QStringList PlateAbView::keyTexts()
{
    return QStringLiteral("0 1 2 3 4 5 6 7 8 9 Q W E R T Y U I O P A S D F G H J K L Z X C V B N M")
        .split(QLatin1Char(' '));
}
