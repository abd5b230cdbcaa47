/*
 * Installs the file server's two routes over the store. Upload checks the token, the multipart
 * part, the name, the size, the image type and ownership, in that order, before it writes through
 * Files::put. Download looks a name up with Files::get and returns the stored bytes with the
 * stored content type. Every other answer is a JSON body with a two-digit code and an optional
 * message, written by reply.
 */
#include "FileRoutes.h"

#include "Envelope.h"
#include "Files.h"
#include "Store.h"
#include "XToken.h"

#include <QJsonObject>

#include <httplib.h>

namespace {

void reply(httplib::Response& response, const char* code, const QString& message = QString())
{
    // "msg" is left out entirely when the message is empty, so a successful upload answers just
    // {"code":"00"}.
    QJsonObject body{{QStringLiteral("code"), QString::fromLatin1(code)}};
    if (!message.isEmpty())
        body.insert(QStringLiteral("msg"), message);
    Envelope::json(response, body);
}

} // namespace

void FileRoutes::tooLarge(httplib::Response& response)
{
    reply(response, "03", QStringLiteral("文件过大"));
}

bool FileRoutes::install(httplib::Server& server, Store& store)
{
    // The table must exist before any route can be hit, so a schema failure stops installation
    // before any route is registered.
    if (!Files::installSchema(store))
        return false;

    server.Post(R"(/xq-file-server/upload\.do)",
                [&store](const httplib::Request& request, httplib::Response& response) {
                    // The guard is held from the token check through the owner check and the
                    // write, so one request's check and write happen under the same lock.
                    auto guard = store.lock();
                    const QString account = XToken::verifiedAccount(store, request);
                    if (account.isEmpty())
                        return reply(response, Envelope::kTokenFailed, QStringLiteral("登录已失效，请重新登录"));
                    if (!request.has_file("file"))
                        return reply(response, "01", QStringLiteral("未收到文件"));
                    const auto part = request.get_file_value("file");
                    const QString name = QString::fromStdString(part.filename);
                    if (!Files::isSafeName(name))
                        return reply(response, "02", QStringLiteral("文件名不合法"));
                    // The size is checked before the bytes are copied and sniffed. Exactly
                    // kMaxImageBytes (2 MiB) is still accepted.
                    if (part.content.size() > size_t(kMaxImageBytes))
                        return tooLarge(response);
                    const QByteArray bytes = QByteArray::fromStdString(part.content);
                    // The type is judged from the bytes themselves, not from the name or the
                    // part's declared type. An empty result means the bytes are not an image.
                    const QString type = Files::imageType(bytes);
                    if (type.isEmpty())
                        return reply(response, "04", QStringLiteral("文件不是图片"));
                    const auto existing = Files::get(store, name);
                    // A new name, or one this account already stored, may be written. Because put
                    // replaces the row, re-uploading overwrites one's own file.
                    if (existing && existing->owner != account)
                        return reply(response, "05", QStringLiteral("文件名已被占用"));
                    if (!Files::put(store, name, Files::File{bytes, type, account}))
                        return reply(response, "99", QStringLiteral("文件保存失败"));
                    reply(response, "00");
                });

    server.Get(R"(/xq-file-server/download\.do)",
               [&store](const httplib::Request& request, httplib::Response& response) {
                   auto guard = store.lock();
                   // A missing "file" parameter gives an empty name. No upload can have stored
                   // that name, since isSafeName needs at least one character, so the request gets
                   // the 404.
                   const auto file = Files::get(store, QString::fromStdString(request.get_param_value("file")));
                   if (!file) {
                       response.status = 404;
                       return reply(response, "06", QStringLiteral("文件不存在"));
                   }
                   // The download takes no token: the name alone selects the file.
                   response.set_content(file->bytes.toStdString(), file->contentType.toStdString());
               });
    return true;
}
