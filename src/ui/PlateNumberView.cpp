/*
 * Fills the shared plate keyboard with thirty-four one-character key texts; their order here is
 * the keys' order and their tag order.
 */
#include "ui/PlateNumberView.h"

PlateNumberView::PlateNumberView(unsigned mode, int buttonTag, QWidget* parent)
    : PlateKeyboard(keyTexts(), buttonTag, parent)
{
    Q_UNUSED(mode);
    setObjectName(QStringLiteral("plateNumberView"));
}

QStringList PlateNumberView::keyTexts()
{
    return QStringLiteral(
               "京 沪 澜 浙 津 渝 黑 吉 辽 蒙 冀 新 甘 青 陕 宁 豫 鲁 晋 皖 湘 苏 川 贵 黔 滇 桂 藏 赣 粤 闽 台 琼 港")
        .split(QLatin1Char(' '));
}
