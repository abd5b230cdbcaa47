/*
 * Reads the user's password-free state from a server object, keeping every field as text, and
 * converts the on flag and the yuan limit to numbers only when a payment asks.
 */
#include "wallet/LMGetFreePayPass.h"

#include "services/Money.h"
#include "services/ValueText.h"

LMGetFreePayPass LMGetFreePayPass::initWithData(const QJsonObject& data)
{
    LMGetFreePayPass state;
    state.userCode = ValueText::text(data.value(QStringLiteral("userCode")));
    state.isFreePassword = ValueText::text(data.value(QStringLiteral("isFreePassword")));
    state.freeMoney = ValueText::text(data.value(QStringLiteral("freeMoney")));
    state.isAuto = ValueText::text(data.value(QStringLiteral("isAuto")));
    return state;
}

bool LMGetFreePayPass::allowsWithoutPassword(qint64 amountFen) const
{
    // Both must hold: with the limit "8.40" (840 fen), 840 fen passes and 841 fen asks for the
    // password; with the flag at 0 nothing passes.
    return ValueText::integerValue(isFreePassword) != 0 && amountFen <= Money::fen(freeMoney, Money::Rounding::Down);
}
