// The berth, balance and password-free answers of the devserver's demo data, read by the app's
// request client into the records, and the demo berth priced.
#include <gtest/gtest.h>

#include "demo/DemoData.h"
#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "services/Money.h"
#include "support/DevServerProcess.h"
#include "support/Wait.h"
#include "wallet/LMGetFreePayPass.h"
#include "wallet/MebOverage.h"

namespace {

// Outcome of one request: done is set by either callback, completed only by the success callback,
// data holds the success payload as an object (empty for a failure), and explain holds the message
// from whichever callback ran.
struct Answer
{
    bool done = false;
    bool completed = false;
    QJsonObject data;
    QString explain;
};

// Sends one call through the shared request client and blocks up to 10000 ms until a callback has
// run. On a timeout it records a failure naming the method and returns an Answer with done and
// completed both false, so callers check completed before reading data.
Answer request(const QString& method, const QJsonObject& params, LMRequestType type = LMRequestTypeGET)
{
    Answer answer;
    const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
        method, params, type,
        [&answer](const QJsonValue& data, int, const QString& explain) {
            // The integer argument of the success callback is ignored; a payload that is not a
            // JSON object becomes an empty object.
            answer = {true, true, data.toObject(), explain};
        },
        [&answer](const QString& explain) {
            answer = {true, false, {}, explain};
        });
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer.done; }, 10000)) << method.toStdString();
    return answer;
}

} // namespace

TEST(DemoAnswers, RecordsAndPricingFromTheDevserver)
{
    // The devserver must be started, and the app's server address pointed at its base URL, before
    // any request is sent.
    testsupport::DevServerProcess server;
    ASSERT_TRUE(server.start());
    platform::Config::shared().setAppServer(server.baseUrl());

    const Answer berthAnswer =
        request(QStringLiteral("/charge_rules/berth_price"), {{"berthCode", "100101"}, {"buyStatus", "0"}});
    ASSERT_TRUE(berthAnswer.completed) << berthAnswer.explain.toStdString();
    const Berth berth = Berth::initWithData(berthAnswer.data);
    EXPECT_EQ(berth.berthcode, QJsonValue(QStringLiteral("100101")));
    // The demo berth is expected to carry exactly three charging rules.
    EXPECT_EQ(berth.rules.size(), 3);
    const BerthRulePricing::Result priced = BerthRulePricing::price(berth, 2, platform::Clock::now());
    // On failure the berth's entry time is printed, since the pricing result depends on it
    // together with the clock's current time.
    EXPECT_TRUE(priced.valid) << berth.inBerthTime.toString().toStdString();
    // 19 is the length of a "yyyy-MM-dd HH:mm:ss" text.
    EXPECT_EQ(priced.startBillingTime.size(), 19);
    EXPECT_GE(priced.amountFen, 0);

    // The balance and password-free state need the signed-in user.
    const Answer login =
        request(QStringLiteral("/user/login"),
                {{"usercode", DemoData::kUser}, {"password", DemoData::kPassword}, {"type", "1"}, {"clientid", ""}},
                LMRequestTypePOST);
    ASSERT_TRUE(login.completed) << login.explain.toStdString();
    // The user comes from the login payload and its token from that payload's sid field; the
    // account and user info are stored before setHttpToken is called, so the balance and
    // password-free requests below are sent as the signed-in user.
    LMUserInfo user = LMUserInfo::initWithData(login.data);
    user.setToken(login.data.value(QStringLiteral("sid")).toString());
    LMLocalDataSet::shared().account(DemoData::kUser);
    LMLocalDataSet::shared().userInfo(&user);
    LMServerDataRequest::shared().setHttpToken();

    const Answer balanceAnswer = request(QStringLiteral("/overage/detail_money"), {{"userCode", DemoData::kUser}});
    ASSERT_TRUE(balanceAnswer.completed) << balanceAnswer.explain.toStdString();
    const MebOverage balance = MebOverage::initWithData(balanceAnswer.data);
    EXPECT_EQ(balance.usercode, QJsonValue(DemoData::kUser));
    // The balance text must parse as an amount in fen.
    EXPECT_TRUE(Money::parseFen(balance.overageprice).has_value());

    const Answer stateAnswer = request(QStringLiteral("/overage/get_no_pay_money"), {{"userCode", DemoData::kUser}});
    ASSERT_TRUE(stateAnswer.completed) << stateAnswer.explain.toStdString();
    const LMGetFreePayPass state = LMGetFreePayPass::initWithData(stateAnswer.data);
    EXPECT_EQ(state.userCode, DemoData::kUser);
    EXPECT_NE(state.freeMoney, QStringLiteral("(null)"));
    // The password-free limit, taken in fen and rounded down, must agree with the isFreePassword
    // flag, where "0" means the flag is off.
    EXPECT_EQ(state.allowsWithoutPassword(Money::fen(state.freeMoney, Money::Rounding::Down)),
              state.isFreePassword != QStringLiteral("0"));
}
