#include "parking/ParkingRoutes.h"

#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "parking/CityLots.h"
#include "parking/Lots.h"
#include "store/Store.h"

#include <httplib.h>

bool ParkingRoutes::install(httplib::Server& server, Store& store)
{
    if (!CityLots::install(server, store))
        return false;

    // buyStatus "0" (a new stay) and "1" (a renewal) ask about the same berth; the answer says which of
    // the two the berth is in. The query is public: it names no user.
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/charge_rules/berth_price",
                   [&store](const RequestParams& params, const auto&, auto& response) {
                       const QString code = params.value(QStringLiteral("berthCode"));
                       const QString buyStatus = params.value(QStringLiteral("buyStatus"));
                       if (code.isEmpty() || (buyStatus != QLatin1String("0") && buyStatus != QLatin1String("1")))
                           return Envelope::badParams(response);
                       const QJsonObject berth = Lots::berth(store, code);
                       if (berth.isEmpty())
                           return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("泊位号不存在"));
                       Envelope::success(response, berth, QStringLiteral("查询成功"));
                   });
    return true;
}
