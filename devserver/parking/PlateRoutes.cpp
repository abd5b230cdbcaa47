/*
 * Registers the read-only GET that lists a user's bound plates, after the X-Token admits the user.
 * The plates come back in Plates::list's order, each paired with the usercode.
 */
#include "parking/PlateRoutes.h"

#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "parking/Plates.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

bool PlateRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::get(
        server, AppMethod::ReadOnly{store}, "/plate/list",
        [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
            // This route names the parameter "userCode", in camel case.
            const QString usercode = params.value(QStringLiteral("userCode"));
            if (!XToken::admitsUser(store, request, response, usercode))
                return;
            QJsonArray list;
            for (const QString& plate : Plates::list(store, usercode))
                list.append(QJsonObject{{QStringLiteral("plate"), plate}, {QStringLiteral("usercode"), usercode}});
            Envelope::success(response, list, QStringLiteral("查询成功"));
        });
    return true;
}
