/*
 * Builds three fixed HTML pages: the user agreement, the value-added services page and the
 * explanation of the pay styles. Each page is built once, when install runs, by wrapping a fixed
 * body with page(). Each page gets its own GET handler, which sends the same finished text on
 * every request.
 */
#include "pages/PageRoutes.h"

#include <httplib.h>

#include <string>

namespace {

const char* const kProtocol =
    "<p>欢迎使用澄岚停车。注册或使用本应用，即表示您同意以下条款。</p>\n"
    "<h3>一、账号</h3>\n"
    "<p>您以本人手机号注册，并妥善保管登录密码与支付密码。因您泄露密码造成的损失由您自行承担。</p>\n"
    "<h3>二、停车与收费</h3>\n"
    "<p>停车费用按各路段公示的收费规则计算。预买时长到期后继续停放的，按规则补缴欠费。</p>\n"
    "<h3>三、隐私</h3>\n"
    "<p>我们仅为提供停车服务而使用您的手机号、车牌号与停车记录，不会向无关第三方提供。</p>\n"
    "<h3>四、其他</h3>\n"
    "<p>本条款如有更新，将在应用内公布。如有疑问，请通过投诉建议与我们联系。</p>\n";

const char* const kValue = "<p>澄岚停车为车主提供以下增值服务：</p>\n"
                           "<ul>\n"
                           "<li>便捷支付：小额停车费免输密码，自动从钱包扣款。</li>\n"
                           "<li>到期提醒：预买时长即将到期时推送提醒，可随时续费。</li>\n"
                           "<li>电子发票：停车费用可在线申请电子发票。</li>\n"
                           "<li>欠费补交：可为本人或他人的手机号、车牌补交欠费。</li>\n"
                           "</ul>\n"
                           "<p>更多服务正在陆续开通，敬请期待。</p>\n";

const char* const kPurchase =
    "<p>快速停车时可选择以下三种支付方式：</p>\n"
    "<h3>自动付费</h3>\n"
    "<p>停车时不付款，车辆驶离后按收费规则自动从钱包扣除停车费；余额不足时记为欠费。</p>\n"
    "<h3>预买时</h3>\n"
    "<p>按小时预先购买停车时长，确认支付时从钱包扣款。超出预买时长继续停放的，超时部分记为欠费；"
    "到期前可在停车清单中续费。</p>\n"
    "<h3>后付费</h3>\n"
    "<p>停车时不付款，车辆驶离后停车费记为欠费，请在停车清单或更多服务的欠费补交中支付。</p>\n"
    "<p>开启便捷支付后，不超过免密金额的支付无需输入支付密码。</p>\n";

} // namespace

// The title is used twice, in <title> and as the <h2> heading. The title and body are inserted as
// given, so the body must already be HTML markup.
std::string PageRoutes::page(const char* title, const char* body)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>") +
           title + "</title>\n</head>\n<body>\n<h2>" + title + "</h2>\n" + body + "</body>\n</html>\n";
}

void PageRoutes::install(httplib::Server& server)
{
    // Pages are built once, before any handler exists. Each lambda then holds its own copy of its
    // page, which outlives install's locals.
    const std::string protocol = page("用户条款和隐私条款", kProtocol);
    const std::string value = page("增值服务", kValue);
    const std::string purchase = page("购买方式说明", kPurchase);
    // The route is a regular expression. The escaped dot matches only a literal "." in the path.
    server.Get(R"(/pages/protocol\.html)", [protocol](const httplib::Request&, httplib::Response& response) {
        response.set_content(protocol, "text/html; charset=utf-8");
    });
    server.Get(R"(/pages/value\.html)", [value](const httplib::Request&, httplib::Response& response) {
        response.set_content(value, "text/html; charset=utf-8");
    });
    server.Get(R"(/pages/purchase\.html)", [purchase](const httplib::Request&, httplib::Response& response) {
        response.set_content(purchase, "text/html; charset=utf-8");
    });
}
