// Every account and payment-password form typed on the desktop keyboard, key by key: what is typed
// stays in its field and is what is sent; Tab after a field that moved the focus on by itself, and Enter.
#include "AccountScreenTest.h"

#include <QApplication>

#include <functional>

#include "account/LMLoginViewController.h"
#include "account/LMPersonalFindLoginPassViewController.h"
#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "account/LMRegisterViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "services/LMLocalDataSet.h"
#include "support/AtRest.h"
#include "support/Screenshots.h"
#include "wallet/LMPersonalSetPassViewController.h"
#include "wallet/LMPersonalUpdatePassViewController.h"

using namespace accounttest;

namespace {

// One form as the user meets it: its fields in order, what goes into each, and where it is sent.
struct Form
{
    const char* name;
    QList<QLineEdit*> fields;
    QStringList typed;
    QByteArray path;
    QPushButton* codeButton = nullptr; // the SMS code the form waits for before it submits
};

class TypedFormsTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        platform::Config::shared().setSoftKeyboard(false);
        for (const char* method : {"/user/send/login_identifying_code", "/user/send/register_identifying_code"})
            server.setAnswer(appPath(method), success(QStringLiteral("4321")));
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    }

    Form login(bool bySms)
    {
        auto* screen = new LMLoginViewController;
        show(screen);
        if (bySms)
            tap(child<QPushButton>(screen, "codeLoginBuuton"));
        const int last = bySms ? LMLoginViewController::CodeTag : LMLoginViewController::PasswordTag;
        return {bySms ? "SMS login" : "password login",
                {field(screen, LMLoginViewController::PhoneTag), field(screen, last)},
                {QStringLiteral("13800138000"), bySms ? QStringLiteral("1234") : QStringLiteral("abc123")},
                appPath("/user/login"),
                bySms ? child<QPushButton>(screen, "codeBtn") : nullptr};
    }
    Form registration()
    {
        auto* screen = new LMLoginViewController;
        auto* navigation = show(screen);
        tap(child<QPushButton>(screen, "serverBtn"));
        EXPECT_TRUE(testsupport::screensSettled()); // the user acts once the screen has slid in
        QWidget* top = navigation->topViewController();
        // Twelve characters fill the password: it moves on by itself as well.
        return {"registration",
                {field(top, LMRegisterViewController::PhoneTag), field(top, LMRegisterViewController::PasswordTag),
                 field(top, LMRegisterViewController::CodeTag)},
                {QStringLiteral("13800138001"), QStringLiteral("abcdef123456"), QStringLiteral("5678")},
                appPath("/user/register"),
                child<QPushButton>(top, "codeBtn")};
    }
    // A payment-password screen pushed over a plain root, as the account screen pushes it.
    template<typename Screen> Screen* pushed()
    {
        auto* root = new LMNaviBaseViewController;
        show(root);
        auto* screen = new Screen;
        root->enterViewAction(screen);
        EXPECT_TRUE(testsupport::screensSettled()); // the user acts once the screen has slid in
        return screen;
    }
    Form setPayPass()
    {
        auto* screen = pushed<LMPersonalSetPassViewController>();
        return {"set payment password",
                {child(screen, "textField_setPayPass"), child(screen, "textField_confirmPayPass")},
                {QStringLiteral("135790"), QStringLiteral("135790")},
                appPath("/user/set_pay_psw")};
    }
    Form updatePayPass()
    {
        auto* screen = pushed<LMPersonalUpdatePassViewController>();
        return {"change payment password",
                {child(screen, "textField_originalPayPass"), child(screen, "textField_newPayPass"),
                 child(screen, "textField_againNewPayPass")},
                {QStringLiteral("135790"), QStringLiteral("246802"), QStringLiteral("246802")},
                appPath("/user/change_pay_psw")};
    }
    QWidget* openChangeLoginPass()
    {
        auto* account = new LMPersonalAccountViewController;
        auto* navigation = show(account);
        tap(child<QPushButton>(account, "updateLoginPassRow"));
        return navigation->topViewController();
    }
    Form updateLoginPass()
    {
        QWidget* screen = openChangeLoginPass();
        return {"change login password",
                {child(screen, "textField_originalLoginPass"), child(screen, "textField_newLoginPass"),
                 child(screen, "textField_againNewLoginPass")},
                {QStringLiteral("123456"), QStringLiteral("abcdef123456"), QStringLiteral("abcdef123456")},
                appPath("/user/change_login_psw")};
    }
    Form resetLoginPass()
    {
        QWidget* change = openChangeLoginPass();
        tap(child<QPushButton>(change, "findLoginPassBtn"));
        QWidget* top = window->findChild<LMPersonalFindLoginPassViewController*>();
        return {"reset login password",
                {child(top, "textField_loginPassWord"), child(top, "textField_setLoginPass")},
                {QStringLiteral("1234"), QStringLiteral("abc12345")},
                appPath("/user/reset_login_psw")};
    }

    std::vector<std::function<Form()>> forms()
    {
        return {[this] { return login(false); },    [this] { return login(true); },
                [this] { return registration(); },  [this] { return setPayPass(); },
                [this] { return updatePayPass(); }, [this] { return updateLoginPass(); },
                [this] { return resetLoginPass(); }};
    }

    // Keys go where the focus is, as on a desktop; a key with no field focused is lost.
    bool typeWhereFocused(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* at = QApplication::focusWidget();
            if (!at)
                return false;
            testsupport::keyClickAtRest(at, c.toLatin1());
        }
        return true;
    }
    void press(Qt::Key key)
    {
        if (QWidget* at = QApplication::focusWidget())
            testsupport::keyClickAtRest(at, key);
    }
    // The code button does not take the focus from the field.
    void fetchCode(const Form& form)
    {
        if (!form.codeButton)
            return;
        const QString title = form.codeButton->text();
        tap(form.codeButton);
        // The countdown starts with the answer.
        ASSERT_TRUE(testsupport::waitUntil([&] { return form.codeButton->text() != title; })) << form.name;
    }
    // A tap on the first field, then each field's text with a Tab between them.
    void typeAll(const Form& form)
    {
        testsupport::clickAtRest(form.fields.first(), Qt::LeftButton);
        ASSERT_EQ(focused(), form.fields.first()) << form.name;
        for (qsizetype i = 0; i < form.fields.size(); ++i) {
            if (i > 0)
                press(Qt::Key_Tab);
            EXPECT_TRUE(typeWhereFocused(form.typed.at(i))) << form.name << " field " << i;
        }
    }
};

} // namespace

// A full field (the phone's 11 digits, a code's 4, a payment password's 6, a password's 12) moves the
// focus on by itself; the Tab the user then presses out of habit does not move it a second time.
TEST_F(TypedFormsTest, TabBetweenFieldsKeepsEachTextInItsField)
{
    for (const auto& open : forms()) {
        const Form form = open();
        typeAll(form);
        testsupport::Screenshots::save(window.get(),
                                       QStringLiteral("typed_") + QString::fromLatin1(form.name).replace(u' ', u'_'));
        for (qsizetype i = 0; i < form.fields.size(); ++i)
            EXPECT_EQ(form.fields.at(i)->text().toStdString(), form.typed.at(i).toStdString())
                << form.name << " field " << i;
    }
}

// Enter right after the last character submits the form, with what was typed: the reset's new password
// with its letters too.
TEST_F(TypedFormsTest, EnterAfterTheLastCharacterSendsWhatWasTyped)
{
    for (const auto& open : forms()) {
        const Form form = open();
        const int before = requestCountTo(server, form.path);
        // The code is fetched for the number first, as the user does before typing it.
        form.fields.first()->setText(form.typed.first());
        fetchCode(form);
        form.fields.first()->clear();
        typeAll(form);
        press(Qt::Key_Return);
        EXPECT_TRUE(testsupport::waitUntil([&] { return requestCountTo(server, form.path) == before + 1; }))
            << form.name;
    }
    const auto reset = requestTo(server, appPath("/user/reset_login_psw"));
    EXPECT_EQ(queryValue(reset, QStringLiteral("randomCode")), QStringLiteral("1234"));
    EXPECT_EQ(queryValue(reset, QStringLiteral("newLoginPsw")), QStringLiteral("abc12345"));
}

// Enter in any field of a complete form submits it; in an incomplete one it keeps the focus where it is,
// so the next key still lands.
TEST_F(TypedFormsTest, EnterSubmitsACompleteFormFromAnyFieldAndLosesNothing)
{
    for (const auto& open : forms()) {
        const Form form = open();
        const int before = requestCountTo(server, form.path);
        testsupport::clickAtRest(form.fields.first(), Qt::LeftButton);
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), form.fields.first()) << form.name;
        EXPECT_TRUE(typeWhereFocused(QStringLiteral("1"))) << form.name;
        EXPECT_EQ(form.fields.first()->text(), QStringLiteral("1")) << form.name;

        for (qsizetype i = 0; i < form.fields.size(); ++i)
            form.fields.at(i)->setText(form.typed.at(i));
        fetchCode(form);
        testsupport::clickAtRest(form.fields.first(), Qt::LeftButton);
        press(Qt::Key_Enter);
        EXPECT_TRUE(testsupport::waitUntil([&] { return requestCountTo(server, form.path) == before + 1; }))
            << form.name;
    }
}
