/*
 * Serves the app's complaint box and three static info pages over HTTP, with a complaints table in
 * the store as the only shared state. App requests arrive through AppMethod as parsed params:
 * adding one checks the token, the input and a per-user count before inserting, and listing
 * returns the user's complaints newest first. An operator posts a reply as a raw JSON body, which
 * fills replytext and replytime on an existing row; the app list then shows them. Installing
 * registers all routes, seeds one answered demo complaint, then serves the pages.
 */
#include "pages/ComplainRoutes.h"

#include "Console.h"
#include "ServerClock.h"
#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "pages/PageRoutes.h"
#include "store/Store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

namespace {

// Both addtime and replytime are stored as text in this form, seeded rows included.
const char* const kTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString now()
{
    return ServerClock::now().toString(QLatin1String(kTimeFormat));
}

// One to four ASCII digits, so toInt cannot overflow: "5" and "0012" pass, while "", "-1" and
// "12345" fail.
bool isSmallNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    return digits.match(text).hasMatch();
}

// Reply columns stay NULL until an operator answers, so the app receives JSON null rather than an
// empty string.
QJsonValue textOrNull(Store::Statement& row, int column)
{
    return row.isNull(column) ? QJsonValue(QJsonValue::Null) : QJsonValue(row.text(column));
}

// Checks run in this order and the first failure answers: token, empty content, content length,
// then title length and the digit form of source and type, then the per-user count.
void addComplaint(Store& store, const RequestParams& params, const httplib::Request& request,
                  httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("userCode"));
    const QString content = params.value(QStringLiteral("comcontent"));
    const QString title = params.value(QStringLiteral("comtitle"));
    const QString source = params.value(QStringLiteral("comsource"));
    const QString type = params.value(QStringLiteral("comtype"));
    // admitsUser is handed the response, so on false nothing more is written here.
    if (!XToken::admitsUser(store, request, response, usercode))
        return;
    if (content.isEmpty())
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("请输入内容！"));
    // Length is counted in QString UTF-16 units, not bytes.
    if (content.size() > ComplainRoutes::kMaxContent)
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("内容不能超过200字"));
    if (title.size() > ComplainRoutes::kMaxTitle || !isSmallNumber(source) || !isSmallNumber(type))
        return Envelope::badFormat(response);

    // The count covers all of the user's complaints, answered or not; a failed count query is
    // refused like a full one.
    Store::Statement count(store, "SELECT COUNT(*) FROM complaints WHERE usercode = ?");
    count.bindText(1, usercode);
    if (!count.next() || count.integer(0) >= ComplainRoutes::kMaxPerUser)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("投诉建议过多，请稍后再试"));

    Store::Statement insert(store, "INSERT INTO complaints(usercode, title, source, type, content, addtime)"
                                   " VALUES (?, ?, ?, ?, ?, ?)");
    insert.bindText(1, usercode).bindText(2, title).bindInt(3, source.toInt()).bindInt(4, type.toInt());
    insert.bindText(5, content).bindText(6, now());
    if (!insert.run())
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("服务器繁忙，请稍后再试"));
    // Read straight after the insert; the new id goes back to the app as a string.
    const qint64 id = store.lastInsertId();
    Console::line(QStringLiteral("Complaint %1 from %2").arg(id).arg(usercode));
    Envelope::success(response, QJsonObject{{QStringLiteral("comorderid"), QString::number(id)}},
                      QStringLiteral("提交成功"));
}

void listComplaints(Store& store, const RequestParams& params, const httplib::Request& request,
                    httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("userCode"));
    // Unlike addComplaint, the failure answer here is written by tokenFailure.
    if (!XToken::allows(store, request, usercode))
        return Envelope::tokenFailure(response);
    Store::Statement rows(store, "SELECT id, content, addtime, replytext, replytime FROM complaints"
                                 " WHERE usercode = ? ORDER BY id DESC");
    rows.bindText(1, usercode);
    QJsonArray list;
    while (rows.next()) {
        list.append(QJsonObject{{QStringLiteral("comorderid"), QString::number(rows.integer(0))},
                                {QStringLiteral("comcontent"), rows.text(1)},
                                {QStringLiteral("addtime"), rows.text(2)},
                                {QStringLiteral("complainreplytext"), textOrNull(rows, 3)},
                                {QStringLiteral("replytime"), textOrNull(rows, 4)}});
    }
    Envelope::success(response, list, QStringLiteral("查询成功"));
}

// Operator answers are plain JSON with an HTTP status, not the app's Envelope.
void opsAnswer(httplib::Response& response, int status, const QJsonObject& body)
{
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

void opsError(httplib::Response& response, int status, const char* message)
{
    opsAnswer(response, status, QJsonObject{{QStringLiteral("error"), QString::fromUtf8(message)}});
}

// Body {"comorderid": "<id>", "text": "<reply>"}; a second reply replaces the first.
void reply(Store& store, const httplib::Request& request, httplib::Response& response)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return opsError(response, 400, "the body must be a JSON object");
    const QJsonObject body = document.object();
    const QJsonValue idValue = body.value(QStringLiteral("comorderid"));
    // The id may come as a number or a string: 7 and "7" both give 7, while "abc", "" or a missing
    // key fail toLongLong and are refused, as are 0 and negatives.
    const QString idText = idValue.isDouble() ? QString::number(idValue.toInteger()) : idValue.toString();
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    const QString text = body.value(QStringLiteral("text")).toString();
    if (!ok || id <= 0)
        return opsError(response, 400, "comorderid must be a complaint's id");
    // A text of only whitespace counts as empty; the stored text is not trimmed.
    if (text.trimmed().isEmpty() || text.size() > ComplainRoutes::kMaxReply)
        return opsError(response, 400, "text must hold 1 to 500 characters");

    // The lock is held from the existence check through the update, so both run under one guard.
    auto guard = store.lock();
    Store::Statement check(store, "SELECT 1 FROM complaints WHERE id = ?");
    check.bindInt(1, id);
    if (!check.next())
        return opsError(response, 404, "no such complaint");
    // The same stamp is stored and echoed back to the operator.
    const QString replytime = now();
    Store::Statement update(store, "UPDATE complaints SET replytext = ?, replytime = ? WHERE id = ?");
    update.bindText(1, text).bindText(2, replytime).bindInt(3, id);
    if (!update.run())
        return opsError(response, 500, "the store failed");
    Console::error(QStringLiteral("complaint %1 answered").arg(id));
    opsAnswer(
        response, 200,
        QJsonObject{{QStringLiteral("comorderid"), QString::number(id)}, {QStringLiteral("replytime"), replytime}});
}

// HTML fragments that servePage wraps with PageRoutes::page once, at install.
const char* const kReceipt = "<p>停车费用可申请电子发票，发票将发送至您填写的电子邮箱。</p>\n"
                             "<ol>\n"
                             "<li>在“我的订单”中找到已完成的停车订单；</li>\n"
                             "<li>填写发票抬头、税号与电子邮箱；</li>\n"
                             "<li>提交后一个工作日内开具。</li>\n"
                             "</ol>\n"
                             "<p>在线申领功能即将开通，如需发票请通过投诉建议联系我们。</p>\n";
const char* const kClosed = "<p>退费提现功能暂未开放。</p>\n"
                            "<p>钱包余额可用于支付停车费与补交欠费。如需退还余额，请通过投诉建议联系我们，"
                            "工作人员将与您联系办理。</p>\n";
const char* const kQuestion = "<p>感谢您参与澄岚停车满意度调查，您的意见将帮助我们改进服务。</p>\n"
                              "<ol>\n"
                              "<li>您对路边停车收费标准是否满意？</li>\n"
                              "<li>您通常在哪个时段停车？</li>\n"
                              "<li>您最希望增加哪项服务？</li>\n"
                              "</ol>\n"
                              "<p>问卷提交功能即将开通，敬请期待。</p>\n";

// One answered complaint of the demo user, so that the message centre has something to show.
bool seedDemo(Store& store)
{
    // Only the usercode and texts are bound; title, source and type are literals in the statement.
    Store::Statement insert(store, "INSERT INTO complaints(usercode, title, source, type, content, addtime, replytext,"
                                   " replytime) VALUES (?, '投诉', 1, 5, ?, ?, ?, ?)");
    // The demo complaint is dated two days before the server's now and answered three hours later.
    const QDateTime asked = ServerClock::now().addDays(-2);
    insert.bindText(1, QStringLiteral("13800138000"))
        .bindText(2, QStringLiteral("滨江路路侧停车晚上十点后还在收费，请核实。"))
        .bindText(3, asked.toString(QLatin1String(kTimeFormat)))
        .bindText(4, QStringLiteral("您好，滨江路22:00后免费，已为您核实并退还多收的费用，感谢反馈。"))
        .bindText(5, asked.addSecs(3 * 3600).toString(QLatin1String(kTimeFormat)));
    return insert.run();
}

// The page is built once and captured by value, so each request sends the same string; the pattern
// is a regex, hence the escaped dots.
void servePage(httplib::Server& server, const char* pattern, const char* title, const char* body)
{
    const std::string html = PageRoutes::page(title, body);
    server.Get(pattern, [html](const httplib::Request&, httplib::Response& response) {
        response.set_content(html, "text/html; charset=utf-8");
    });
}

} // namespace

// Routes are registered before seeding; if seedOnce fails, install returns false before the static
// pages are served.
bool ComplainRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::post(server, store, "/complain", [&store](const auto& params, const auto& request, auto& response) {
        addComplaint(store, params, request, response);
    });
    // Listing is registered with ReadOnly, while posting a complaint gets the store itself, since
    // it writes.
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/complain/list",
                   [&store](const auto& params, const auto& request, auto& response) {
                       listComplaints(store, params, request, response);
                   });
    // Registered directly on the server rather than through AppMethod, so the handler reads the
    // raw body instead of app params.
    server.Post(R"(/ops/complain/reply)", [&store](const httplib::Request& request, httplib::Response& response) {
        reply(store, request, response);
    });
    if (!store.seedOnce(QStringLiteral("demo-complaints"), seedDemo))
        return false;
    servePage(server, R"(/pages/receipt\.html)", "发票申领", kReceipt);
    servePage(server, R"(/pages/closed\.html)", "退费提现", kClosed);
    servePage(server, R"(/pages/question\.html)", "问卷调查", kQuestion);
    return true;
}
