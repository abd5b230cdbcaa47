/*
 * Registers two GET routes that set or clear a wallet's automatic-deduction flag. Both come from
 * one handler factory and differ only in the value written. The handler reads the whole wallet,
 * changes the flag and writes the row back, so the other fields keep their stored values.
 */
#include "money/AutoChargingRoutes.h"

#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "money/Accounts.h"
#include "store/Store.h"

#include <httplib.h>

namespace {

AppMethod::Handler switchTo(Store& store, bool on)
{
    // Captures the store by reference, so the Store must outlive the server's handlers.
    return [&store, on](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
        const QString usercode = params.value(QStringLiteral("userCode"));
        if (!XToken::admitsUser(store, request, response, usercode))
            return;
        Accounts::Wallet wallet = Accounts::wallet(store, usercode);
        wallet.autoDeduct = on;
        // The whole row is rewritten, with the balance column taken from the ledger's balance.
        if (!Accounts::setWallet(store, usercode, wallet))
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("保存失败"));
        Envelope::success(response, QJsonValue::Null,
                          on ? QStringLiteral("开启自动扣费成功") : QStringLiteral("关闭自动扣费成功"));
    };
}

} // namespace

bool AutoChargingRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::get(server, store, "/overage/set_auto_charging", switchTo(store, true));
    AppMethod::get(server, store, "/overage/close_auto_charging", switchTo(store, false));
    return true;
}
