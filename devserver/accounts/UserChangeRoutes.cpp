/*
 * Serves "/user/change". change checks the X-Token for the named account, validates whichever of
 * nickname and userpic came, and only then writes each one by its own UPDATE on the users row.
 * isNickname holds the nickname rules.
 */
#include "accounts/UserChangeRoutes.h"

#include "Console.h"
#include "accounts/Users.h"
#include "files/Files.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "store/Store.h"

#include <httplib.h>

namespace {

// 1 to 12 UTF-16 units of whole characters, none of them a control character; spaces are allowed.
bool isNickname(const QString& text)
{
    // isValidUtf16 turns away unpaired surrogates, so a character is never cut in half; an emoji
    // counts as two of the twelve units.
    if (text.isEmpty() || text.size() > UserChangeRoutes::kMaxNickname || !text.isValidUtf16())
        return false;
    for (const QChar c : text) {
        // Format characters, such as zero-width spaces, are refused along with control characters.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

void change(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("usercode"));
    if (!XToken::admitsUser(store, request, response, usercode))
        return;
    const bool hasNickname = params.has(QStringLiteral("nickname"));
    const bool hasPicture = params.has(QStringLiteral("userpic"));
    // At least one of the two must be present; an empty value still counts as present and is then
    // judged by the checks below.
    if (!hasNickname && !hasPicture)
        return Envelope::badFormat(response);
    const QString nickname = params.value(QStringLiteral("nickname"));
    const QString picture = params.value(QStringLiteral("userpic"));
    if (hasNickname && !isNickname(nickname))
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("请正确输入昵称"));
    if (hasPicture) {
        // An unsafe name is never looked up, and a missing owner (nullopt) never equals the
        // account, so unknown files and other users' files both fail.
        const auto owner = Files::isSafeName(picture) ? Files::ownerOf(store, picture) : std::nullopt;
        if (owner != usercode)
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("头像文件不存在"));
    }
    // Both values are checked before either is written; if the avatar update fails after the
    // nickname one, the new nickname stays.
    if (hasNickname) {
        Store::Statement update(store, "UPDATE users SET nickname = ? WHERE usercode = ?");
        update.bindText(1, nickname).bindText(2, usercode);
        if (!update.run())
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("服务器繁忙，请稍后再试"));
    }
    if (hasPicture) {
        Store::Statement update(store, "UPDATE users SET userpic = ? WHERE usercode = ?");
        update.bindText(1, picture).bindText(2, usercode);
        if (!update.run())
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("服务器繁忙，请稍后再试"));
    }
    Console::line(QStringLiteral("User %1 changed%2%3")
                      .arg(usercode, hasNickname ? QStringLiteral(" nickname") : QString(),
                           hasPicture ? QStringLiteral(" avatar") : QString()));
    Envelope::success(response, QJsonValue::Null, QStringLiteral("修改成功"));
}

} // namespace

void UserChangeRoutes::install(httplib::Server& server, Store& store)
{
    // The handler keeps a reference to store, so the store must outlive the server.
    AppMethod::post(server, store, "/user/change", [&store](const auto& params, const auto& request, auto& response) {
        change(store, params, request, response);
    });
}
