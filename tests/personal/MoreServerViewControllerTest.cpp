// More services: what each panel opens, and the survey page's address.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QUrlQuery>

#include "orders/LMArrearsSuppViewController.h"
#include "personal/LMMoreServerMsgViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/PersonalScreenTest.h"
#include "services/LMUserInfo.h"
#include "support/AtRest.h"
#include "support/Screenshots.h"
#include "ui/AheadPictureView.h"
#include "ui/LMWebViewController.h"

using namespace personaltest;
using testsupport::waitUntil;

namespace {

// Every web page a panel opens is expected at this prefix plus its page name; the tests only
// compare addresses against it, so nothing has to answer there.
const QString kHost = QStringLiteral("http://127.0.0.1:9/pages/");

class MoreServerTest : public PersonalScreenTest
{
protected:
    void SetUp() override
    {
        PersonalScreenTest::SetUp();
        platform::Config::shared().setWebHost(kHost);
        // With a default answer that never arrives, any request a screen sends stays pending, so
        // no reply can change what a test reads.
        server.setDefaultAnswer(testsupport::ScriptedAnswer::never());
    }

    // The survey address is built from the record kept in the local data set, so each case stores
    // its code and token there first; the code is a QJsonValue so a case can store a string or a
    // number.
    void storeUser(const QJsonValue& userCode, const QString& token)
    {
        LMUserInfo user;
        user.userCode = userCode;
        user.token = token;
        LMLocalDataSet::shared().userInfo(&user);
    }
    // Taps the panel and returns the screen it opened (popped again afterwards, kept alive by keeper).
    platform::ViewController* tapPanel(int tag)
    {
        QWidget* control = platform::viewWithTag(menu, tag);
        EXPECT_NE(control, nullptr) << tag;
        if (!control)
            return nullptr;
        testsupport::clickAtRest(control, Qt::LeftButton, {}, control->rect().center());
        platform::ViewController* top = navigation->topViewController();
        // A tap that pushed nothing leaves the menu on top; the caller's qobject_cast then yields
        // null and its check fails.
        if (top == menu)
            return nullptr;
        // Owned by keeper, the popped screen lives until the fixture ends, so the returned pointer
        // stays usable and no later screen can take its address.
        top->setOwner(&keeper);
        top->loadViewIfNeeded();
        navigation->popViewController(false);
        // Waiting for the menu to be on top again makes the next tap land on the menu, not on the
        // screen being popped.
        EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == menu; }));
        return top;
    }

    LMMoreServerViewController* menu = new LMMoreServerViewController;
    platform::NavigationController* navigation = nullptr;
    QObject keeper;
};

// Only meaningful for a screen that is an LMWebViewController; the tests call it on what the
// survey panel opens.
QUrlQuery query(const platform::ViewController* screen)
{
    return QUrlQuery(qobject_cast<const LMWebViewController*>(screen)->URL());
}

} // namespace

TEST_F(MoreServerTest, EachPanelOpensANewScreenOfItsEntry)
{
    storeUser(kPhone, QStringLiteral("tok12345"));
    navigation = open(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("更多服务"));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_more_server"));

    // Two rounds: a second tap on the same panel must open a screen of the same kind again, not
    // leave the menu in place.
    for (int round = 0; round < 2; ++round) {
        EXPECT_NE(qobject_cast<LMMoreServerMsgViewController*>(tapPanel(LMMoreServerViewController::MessageTag)),
                  nullptr);
        EXPECT_NE(qobject_cast<LMArrearsSuppViewController*>(tapPanel(LMMoreServerViewController::ArrearsTag)),
                  nullptr);
    }
    const struct
    {
        int tag;
        QString page;
        QString title;
    } pages[] = {{LMMoreServerViewController::InvoiceTag, QStringLiteral("receipt.html"), QStringLiteral("发票申领")},
                 {LMMoreServerViewController::WithdrawalTag, QStringLiteral("closed.html"), QStringLiteral("退费提现")},
                 {LMMoreServerViewController::SurveyTag, QStringLiteral("question.html"), QStringLiteral("问卷调查")}};
    // Every tapped screen stays alive through keeper, so a pointer seen twice means a panel handed
    // back a screen it had opened before.
    QSet<platform::ViewController*> seen;
    for (const auto& page : pages) {
        auto* web = qobject_cast<LMWebViewController*>(tapPanel(page.tag));
        ASSERT_NE(web, nullptr) << page.tag;
        EXPECT_FALSE(seen.contains(web));
        seen.insert(web);
        // RemoveQuery drops the survey's query so every page compares as host plus page name.
        EXPECT_EQ(web->URL().toString(QUrl::RemoveQuery), kHost + page.page);
        EXPECT_EQ(web->webtitle(), page.title);
        EXPECT_EQ(web->title(), page.title);
        // Only the survey carries a query.
        EXPECT_EQ(web->URL().hasQuery(), page.tag == LMMoreServerViewController::SurveyTag) << page.tag;
    }
}

TEST_F(MoreServerTest, SurveyAddressCarriesTheStoredCodeAndTokenWhateverTheyHold)
{
    navigation = open(menu);
    // Each token holds characters that mean something inside a query: an ampersand with a second
    // key, a hash, a plus and a space, a percent escape, an equals sign and a semicolon.
    const QString tokens[] = {QStringLiteral("tok12345"), QStringLiteral("a&usercode=x"), QStringLiteral("a#b"),
                              QStringLiteral("a+b c"), QStringLiteral("令牌%20=;")};
    for (const QString& token : tokens) {
        storeUser(kPhone, token);
        const QUrlQuery items = query(tapPanel(LMMoreServerViewController::SurveyTag));
        // Exactly two items: a token left unencoded would split, for example "a&usercode=x" into a
        // third item and a second usercode.
        EXPECT_EQ(items.queryItems(QUrl::FullyDecoded).size(), 2) << token.toStdString();
        EXPECT_EQ(items.queryItemValue(QStringLiteral("usercode"), QUrl::FullyDecoded), kPhone);
        EXPECT_EQ(items.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), token);
    }
    // A number as the user code reads as its digits; no stored record reads "(null)" for both.
    storeUser(13800138000.0, QStringLiteral("tok12345"));
    // The code is stored as a double, and the address must write it as the same digits as kPhone,
    // with no exponent or fraction.
    EXPECT_EQ(query(tapPanel(LMMoreServerViewController::SurveyTag))
                  .queryItemValue(QStringLiteral("usercode"), QUrl::FullyDecoded),
              kPhone);
    // A null record clears the stored user, the case with neither a code nor a token.
    LMLocalDataSet::shared().userInfo(nullptr);
    const QUrlQuery none = query(tapPanel(LMMoreServerViewController::SurveyTag));
    EXPECT_EQ(none.queryItemValue(QStringLiteral("usercode"), QUrl::FullyDecoded), QStringLiteral("(null)"));
    EXPECT_EQ(none.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("(null)"));
}

// The backdrop is decoded at the size it is drawn: on the smallest screens from the copy drawn at one pixel a
// point, on a larger one from the full copy scaled down, never from the small copy scaled up.
TEST_F(MoreServerTest, BackdropIsDecodedAtTheSizeItIsDrawn)
{
    navigation = open(menu); // the fixture's screens belong to its window, as in every other case
    const QImage full(platform::Config::shared().bundlePath() + QStringLiteral("/more/bg_moresurvice.png"));
    ASSERT_FALSE(full.isNull());
    for (const QSize& screenSize : {QSize(320, 568), QSize(414, 736)}) {
        SCOPED_TRACE(screenSize.width());
        // The screen size is set before the screen is built and loaded, so its layout reads the
        // new size.
        platform::Config::shared().setScreenSize(screenSize);
        LMMoreServerViewController screen;
        screen.loadViewIfNeeded();
        auto* backdrop = screen.findChild<AheadPictureView*>(QStringLiteral("bg_moresurvice"));
        ASSERT_NE(backdrop, nullptr);
        // The backdrop spans the full width and the height less 64 points, from the top left
        // corner.
        EXPECT_EQ(backdrop->geometry(), QRect(0, 0, screenSize.width(), screenSize.height() - 64));
        // The picture is compared in device pixels, so on a display with a ratio of 2 a
        // 320-point-wide backdrop is 640 pixels wide.
        const QSize drawn = backdrop->size() * qGuiApp->devicePixelRatio();
        const QImage picture = backdrop->picture().toImage();
        EXPECT_EQ(picture.size(), drawn);
        // Only the larger case is checked pixel for pixel: when the drawn width exceeds half the
        // full width, the picture must equal the full copy smoothly scaled to the drawn size.
        if (drawn.width() > full.width() / 2) {
            // Both sides go to one pixel format so equality compares pixels rather than how the
            // images are stored.
            EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      full.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}
