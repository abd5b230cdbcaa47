#include "files/FileRoutes.h"

#include "files/Files.h"
#include "files/ImageBytes.h"
#include "http/AnswerBudget.h"
#include "http/Envelope.h"
#include "http/MultipartForm.h"
#include "http/XToken.h"
#include "store/Store.h"

#include <QFile>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <memory>

namespace {

const char* const kUploadPath = "/xq-file-server/upload.do";
const char* const kFormTypeHeader = "X-Chenglan-Form-Type";

void reply(httplib::Response& response, const char* code, const QString& message = QString())
{
    QJsonObject body{{QStringLiteral("code"), QString::fromLatin1(code)}};
    if (!message.isEmpty())
        body.insert(QStringLiteral("msg"), message);
    Envelope::json(response, body);
}

// Writes the answer a part at a time, each part read from the open bytes as it is sent: a slow client keeps the
// part being sent in memory, not the whole picture. The last part of a whole file is read and the file and its
// room let go before it is written: once the client has all of the answer, the account holds none of the budget
// for it, and its next download counts as one with nothing under way. (Parts asked for by range may come in any
// order: they are held to the end.)
httplib::ContentProvider writtenInParts(Files::Opened file, bool whole)
{
    struct Answer
    {
        Files::Opened file;
        QByteArray part;
    };
    auto answer = std::make_shared<Answer>(Answer{std::move(file), QByteArray()});
    return [answer, whole](size_t offset, size_t length, httplib::DataSink& sink) {
        const Files::Opened& file = answer->file;
        const size_t size = size_t(file.size);
        if (offset >= size)
            return false;
        const size_t part = std::min({length, size - offset, size_t(FileRoutes::kPartBytes)});
        if (file.beside) {
            answer->part.resize(qsizetype(part));
            if (!file.beside->seek(qint64(offset)) ||
                file.beside->read(answer->part.data(), qint64(part)) != qint64(part))
                return false;
        } else {
            answer->part = QByteArray::fromRawData(file.kept.constData() + offset, qsizetype(part));
        }
        if (offset + part < size || !whole)
            return sink.write(answer->part.constData(), part);
        const QByteArray last =
            file.beside ? std::move(answer->part) : QByteArray(answer->part.constData(), answer->part.size());
        *answer = Answer{};
        return sink.write(last.constData(), size_t(last.size()));
    };
}

} // namespace

void FileRoutes::tooLarge(httplib::Response& response)
{
    reply(response, "03", QStringLiteral("文件过大"));
}

// The app ends its form right after the closing boundary, with no line end, which cpp-httplib's own
// multipart reader refuses before any handler runs. So the upload's content type is moved aside before
// routing: the body then arrives whole in request.body and MultipartForm reads it. (cpp-httplib hands the
// hook its own, non-const, request object as const.)
void FileRoutes::beforeRouting(const httplib::Request& request)
{
    if (request.path == kUploadPath && request.has_header("Content-Type")) {
        auto& headers = const_cast<httplib::Request&>(request).headers;
        const std::string contentType = request.get_header_value("Content-Type");
        headers.erase("Content-Type");
        headers.emplace(kFormTypeHeader, contentType);
    }
}

bool FileRoutes::install(httplib::Server& server, Store& store)
{
    // The store is locked only around its own reads and writes: the form and the picture are read
    // without it, and the picture's bytes are written beside the store (Files::put), so one large upload
    // does not hold every other call.
    server.Post(
        R"(/xq-file-server/upload\.do)", [&store](const httplib::Request& request, httplib::Response& response) {
            const QString account = XToken::verifiedAccount(store, request);
            if (account.isEmpty())
                return reply(response, Envelope::kTokenFailed, QStringLiteral("登录已失效，请重新登录"));
            const auto form = MultipartForm::parse(QByteArray::fromStdString(request.get_header_value(kFormTypeHeader)),
                                                   QByteArray::fromStdString(request.body));
            const QList<MultipartForm::Part> parts = form.value_or(QList<MultipartForm::Part>());
            const MultipartForm::Part* file = nullptr;
            for (const auto& part : parts) {
                if (part.name == QLatin1String("file") && part.hasFilename) {
                    file = &part;
                    break;
                }
            }
            if (!file)
                return reply(response, "01", QStringLiteral("未收到文件"));
            if (!Files::isSafeName(file->filename))
                return reply(response, "02", QStringLiteral("文件名不合法"));
            if (Files::ownerOfName(file->filename) != account)
                return reply(response, "07", QStringLiteral("文件名须含本账户的手机号"));
            if (file->content.size() > kMaxImageBytes)
                return tooLarge(response);
            const QString type = ImageBytes::wholeImageType(file->content);
            if (type.isEmpty())
                return reply(response, "04", QStringLiteral("文件不是完整的PNG、JPEG或GIF图片"));

            // Only the account the name belongs to uploads under it, so the owner read here stays so.
            const auto owner = Files::ownerOf(store, file->filename);
            if (owner && *owner != account)
                return reply(response, "05", QStringLiteral("文件名已被占用"));
            if (!Files::put(store, file->filename, Files::File{file->content, type, account}))
                return reply(response, "99", QStringLiteral("文件保存失败"));
            reply(response, "00");
        });

    server.Get(R"(/xq-file-server/download\.do)", [&store](const httplib::Request& request,
                                                           httplib::Response& response) {
        QString account;
        {
            auto guard = store.read();
            account = XToken::verifiedAccount(store, request);
        }
        if (account.isEmpty()) {
            response.status = 403;
            return reply(response, Envelope::kTokenFailed, QStringLiteral("登录已失效，请重新登录"));
        }
        // The memory the answer keeps is held until the client has read it: only as much as the budget allows
        // is held at once, and only the account's share of it for one account. The file is opened outside the
        // read above, so that it is found in a snapshot of its own.
        const QString name = QString::fromStdString(request.get_param_value("file"));
        Files::Opened file;
        switch (Files::open(
            store, name, kPartBytes, [&account](qint64 bytes) { return AnswerBudget::take(account, bytes); }, &file)) {
        case Files::Outcome::Missing:
            response.status = 404;
            return reply(response, "06", QStringLiteral("文件不存在"));
        case Files::Outcome::NoRoom:
            response.status = 503;
            response.set_header("Retry-After", "1");
            return reply(response, "08", QStringLiteral("服务器繁忙，请稍后再试"));
        case Files::Outcome::Opened:
            break;
        }
        const std::string type = file.contentType.toStdString();
        const auto size = size_t(file.size);
        response.set_content_provider(size, type, writtenInParts(std::move(file), !request.has_header("Range")));
    });
    return true;
}
