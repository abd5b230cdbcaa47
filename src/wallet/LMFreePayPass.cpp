/*
 * Builds one password-free limit from a server entry, reading each of its three keys through
 * ValueText::text.
 */
#include "wallet/LMFreePayPass.h"

#include "services/ValueText.h"

LMFreePayPass LMFreePayPass::initWithData(const QJsonObject& data)
{
    LMFreePayPass pass;
    pass.lookupKey = ValueText::text(data.value(QStringLiteral("lookupKey")));
    pass.lookupName = ValueText::text(data.value(QStringLiteral("lookupName")));
    pass.lookupValue = ValueText::text(data.value(QStringLiteral("lookupValue")));
    return pass;
}
