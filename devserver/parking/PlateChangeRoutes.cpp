/*
 * Registers the POST routes that bind and unbind a plate for the usercode named in the request.
 * Each first checks that the X-Token admits that user. Binding checks the plate's form, the
 * color's length, the plate's current owner and the user's plate count before calling Plates::add.
 * Unbinding only requires the plate to be among the user's own, then deletes the row directly.
 * Each success is logged to the console.
 */
#include "parking/PlateChangeRoutes.h"

#include "Console.h"
#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "parking/Plates.h"
#include "store/Store.h"

#include <httplib.h>

namespace {

// The user a plate is bound to; empty when nobody has it.
void addPlate(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("usercode"));
    const QString plate = params.value(QStringLiteral("plate"));
    // On refusal the handler returns at once; no plate is read or written.
    if (!XToken::admitsUser(store, request, response, usercode))
        return;
    if (!Plates::isWellFormed(plate))
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("车牌号格式不正确"));
    // platecolor is only length-checked: more than 8 characters is a format error, and it is not
    // stored.
    if (params.value(QStringLiteral("platecolor")).size() > 8)
        return Envelope::badFormat(response);
    // The owner is checked before the count, so a user re-binding their own plate is told it is
    // already bound, even at the limit.
    const QString owner = Plates::owner(store, plate);
    if (owner == usercode)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("该车牌已绑定"));
    if (!owner.isEmpty())
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("该车牌已被其他用户绑定"));
    // With kMaxPlatesPerUser at 10, a user who already has 10 plates is refused an eleventh.
    if (Plates::list(store, usercode).size() >= PlateChangeRoutes::kMaxPlatesPerUser)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("绑定车牌数量已达上限"));
    if (!Plates::add(store, usercode, plate))
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("服务器繁忙，请稍后再试"));
    Console::line(QStringLiteral("Plate %1 bound by %2").arg(plate, usercode));
    Envelope::success(response, QJsonValue::Null, QStringLiteral("绑定成功"));
}

void deletePlate(Store& store, const RequestParams& params, const httplib::Request& request,
                 httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("usercode"));
    const QString plate = params.value(QStringLiteral("plate"));
    if (!XToken::admitsUser(store, request, response, usercode))
        return;
    // Only the length is checked here. Whether the plate belongs to this user is decided by the
    // membership test below.
    if (plate.isEmpty() || plate.size() > 16)
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("车牌号格式不正确"));
    if (!Plates::list(store, usercode).contains(plate))
        return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("该车牌未绑定"));
    // The filter on both usercode and plate removes only this user's binding.
    Store::Statement remove(store, "DELETE FROM plates WHERE usercode = ? AND plate = ?");
    remove.bindText(1, usercode).bindText(2, plate);
    if (!remove.run())
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("服务器繁忙，请稍后再试"));
    Console::line(QStringLiteral("Plate %1 unbound by %2").arg(plate, usercode));
    Envelope::success(response, QJsonValue::Null, QStringLiteral("删除成功"));
}

} // namespace

void PlateChangeRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::post(server, store, "/plate/add", [&store](const auto& params, const auto& request, auto& response) {
        addPlate(store, params, request, response);
    });
    AppMethod::post(server, store, "/plate/delete", [&store](const auto& params, const auto& request, auto& response) {
        deletePlate(store, params, request, response);
    });
}
