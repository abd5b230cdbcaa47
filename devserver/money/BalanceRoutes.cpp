/*
 * Registers two read-only GET routes that answer from the same wallet read and differ only in
 * which Accounts formatter builds the body.
 */
#include "money/BalanceRoutes.h"

#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "money/Accounts.h"
#include "store/Store.h"

#include <httplib.h>

namespace {

using Answer = QJsonObject (*)(const QString&, const Accounts::Wallet&);

// The answer is a plain function pointer, so either static formatter in Accounts can be passed in.
AppMethod::Handler walletQuery(Store& store, Answer answer)
{
    return [&store, answer](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
        const QString usercode = params.value(QStringLiteral("userCode"));
        // Only the proven account's own wallet is read; on refusal XToken has already written the
        // response.
        if (!XToken::admitsUser(store, request, response, usercode))
            return;
        Envelope::success(response, answer(usercode, Accounts::wallet(store, usercode)), QStringLiteral("查询成功"));
    };
}

} // namespace

bool BalanceRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/overage/detail_money",
                   walletQuery(store, &Accounts::balanceObject));
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/overage/get_no_pay_money",
                   walletQuery(store, &Accounts::passwordFreeObject));
    return true;
}
