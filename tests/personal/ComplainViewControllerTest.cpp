// The complaints form: the 200-unit rule, the empty check, sending, closing, failures and double taps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "personal/LMPersonalComplainViewController.h"
#include "personal/PersonalScreenTest.h"
#include "platform/Animation.h"
#include "platform/Config.h"
#include "platform/Toast.h"
#include "support/Screenshots.h"

using namespace personaltest;
using testsupport::waitUntil;

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x9A\x97"); // one character, two UTF-16 units

// SetUp hands form to open(), which shows it and returns the navigation whose top is compared
// against form and root.
class ComplainTest : public PersonalScreenTest
{
protected:
    void SetUp() override
    {
        PersonalScreenTest::SetUp();
        navigation = open(form);
    }

    // Starts editing with the text in place and the cursor at its end.
    void startWith(const QString& text)
    {
        QPlainTextEdit* view = form->contentTextView();
        // The click gives the editor focus the way a user would; the text is set only after the
        // assertion confirms it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton);
        ASSERT_TRUE(view->hasFocus());
        view->setPlainText(text);
        // The cursor is placed at the end so that typed or pasted input is added after the
        // existing text.
        view->moveCursor(QTextCursor::End);
    }
    QString text() const { return form->contentTextView()->toPlainText(); }
    QString counter() const { return form->label_limitWord()->text(); }

    LMPersonalComplainViewController* form = new LMPersonalComplainViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(ComplainTest, EditsPastTwoHundredUnitsAreRefusedWhole)
{
    enum class Edit { Type, Paste, Backspace };
    struct Case
    {
        int start;
        Edit edit;
        QString input;
        int expected; // UTF-16 units after the edit
    };
    // Worked cases: 199 + "a" = 200 is allowed; at 200 a typed "b" is refused; 180 + 50 would make
    // 230, so the paste is refused whole rather than cut to 200; 180 + 20 reaches exactly 200; the
    // two-unit character fits at 198 but not at 199; 201 units pasted into an empty text are all
    // refused.
    const Case cases[] = {
        {199, Edit::Type, QStringLiteral("a"), 200},
        {200, Edit::Type, QStringLiteral("b"), 200},
        {200, Edit::Backspace, {}, 199},
        {180, Edit::Paste, QString(50, QLatin1Char('p')), 180},
        {180, Edit::Paste, QString(20, QLatin1Char('p')), 200},
        {199, Edit::Paste, kEmoji, 199},
        {198, Edit::Paste, kEmoji, 200},
        {0, Edit::Paste, QString(201, QLatin1Char('p')), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << int(c.edit) << " " << c.input.size());
        const QString start(c.start, QLatin1Char('x'));
        startWith(start);
        QPlainTextEdit* view = form->contentTextView();
        switch (c.edit) {
        case Edit::Type:
            QTest::keyClicks(view, c.input);
            break;
        case Edit::Paste:
            QApplication::clipboard()->setText(c.input);
            view->paste();
            break;
        case Edit::Backspace:
            QTest::keyClick(view, Qt::Key_Backspace);
            break;
        }
        EXPECT_EQ(text().size(), c.expected);
        // When the count is unchanged, the text must also match the original exactly.
        if (c.expected == c.start) {
            EXPECT_EQ(text(), start) << "a refused edit leaves the text as it was";
        }
        EXPECT_EQ(counter(), QStringLiteral("%1/200字  ").arg(c.expected));
        // Typing goes on where the cursor was.
        if (c.expected < 200) {
            QTest::keyClicks(view, QStringLiteral("z"));
            EXPECT_TRUE(text().endsWith(QLatin1Char('z')));
        }
    }
}

TEST_F(ComplainTest, EditingShowsTheDoneButtonAndThePlaceholderComesBackOnlyForAnEmptyText)
{
    // Before any editing the label shows the placeholder and the counter reads zero.
    EXPECT_EQ(form->label()->text(), LMPersonalComplainViewController::kPlaceholder);
    EXPECT_EQ(counter(), QStringLiteral("0/200字  "));
    EXPECT_EQ(form->submitBtn()->text(), QStringLiteral("提  交"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_complain"));

    // Starting an edit clears the placeholder and brings up the floating "完成" button.
    QTest::mouseClick(form->contentTextView()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(form->label()->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return form->finishBtn()->isVisible(); }));
    EXPECT_EQ(form->finishBtn()->text(), QStringLiteral("完成"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_complain_editing"));
    EXPECT_EQ(form->contentTextView()->palette().color(QPalette::Text), QColor(Qt::black));

    // Done with nothing written: the placeholder returns.
    tap(form->finishBtn());
    EXPECT_FALSE(form->finishBtn()->isVisible());
    EXPECT_FALSE(form->contentTextView()->hasFocus());
    EXPECT_EQ(form->label()->text(), LMPersonalComplainViewController::kPlaceholder);

    // A tap on the background ends editing too; with a text the placeholder stays away.
    QTest::mouseClick(form->contentTextView()->viewport(), Qt::LeftButton);
    form->contentTextView()->insertPlainText(QStringLiteral("车位"));
    // The click near the bottom edge lands on the form's background, away from the editor.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(form->width() / 2, form->height() - 5));
    EXPECT_FALSE(form->contentTextView()->hasFocus());
    EXPECT_FALSE(form->finishBtn()->isVisible());
    EXPECT_TRUE(form->label()->text().isEmpty());
}

// With the desktop keyboard (none played) no "完成" bar floats over the form: 提交 stays uncovered.
TEST_F(ComplainTest, WithoutAPlayedKeyboardNoDoneBarCoversTheSubmitButton)
{
    // With the soft keyboard turned off, focusing the editor must not bring up the floating "完成"
    // button.
    platform::Config::shared().setSoftKeyboard(false);
    QTest::mouseClick(form->contentTextView()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(form->contentTextView()->hasFocus());
    testsupport::spin(50);
    EXPECT_FALSE(form->finishBtn()->isVisible());
    const QPoint centre = form->submitBtn()->mapTo(form, form->submitBtn()->rect().center());
    // childAt returns the submit button at its own centre only if nothing lies on top of it.
    EXPECT_EQ(form->childAt(centre), form->submitBtn());
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_complain_desktop_editing"));
}

TEST_F(ComplainTest, NothingWrittenIsNotSent)
{
    tap(form->submitBtn());
    EXPECT_EQ(lastToast(), QStringLiteral("请输入内容！"));
    // Editing begun and left empty: still nothing to send.
    QTest::mouseClick(form->contentTextView()->viewport(), Qt::LeftButton);
    platform::Toast::clearRecentTexts();
    tap(form->submitBtn());
    EXPECT_EQ(lastToast(), QStringLiteral("请输入内容！"));
    testsupport::spin(50);
    // Neither tap may reach the server.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ComplainTest, SpacesAreSentOnceAndSuccessCloses)
{
    // The answer is held back 200 ms, so the second tap comes while the first send is still under
    // way.
    server.setAnswer(appPath("/complain"), success(QJsonValue::Null).late(200));
    // Spaces alone count as content and are sent as they are.
    startWith(QStringLiteral("   "));
    tap(form->submitBtn());
    tap(form->submitBtn()); // a second tap while the first is under way
    ASSERT_TRUE(waitForToast(QStringLiteral("投诉建议提交成功！")));
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(server.requestCount(), 1);
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(jsonBody(request), (QJsonObject{{QStringLiteral("comtitle"), QStringLiteral("投诉")},
                                              {QStringLiteral("comsource"), 1},
                                              {QStringLiteral("comtype"), 5},
                                              {QStringLiteral("userCode"), kPhone},
                                              {QStringLiteral("comcontent"), QStringLiteral("   ")}}));
    // comsource has to be a JSON number, not the string "1".
    EXPECT_TRUE(jsonBody(request).value(QStringLiteral("comsource")).isDouble());

    // A new visit starts empty.
    auto* again = new LMPersonalComplainViewController;
    navigation->pushViewController(again, false);
    ASSERT_TRUE(waitUntil([&] { return again->isVisible(); }));
    EXPECT_TRUE(again->contentTextView()->toPlainText().isEmpty());
    EXPECT_EQ(again->label_limitWord()->text(), QStringLiteral("0/200字  "));
}

// The form closes as it slides out: a tap on its button while it still slides files nothing more.
TEST_F(ComplainTest, ATapWhileTheFormSlidesOutFilesNothingMore)
{
    // With animations on, the pop takes time, which leaves room for a tap while the form is still
    // sliding out.
    platform::Animation::setEnabled(true);
    server.setAnswer(appPath("/complain"), success(QJsonValue::Null));
    startWith(QStringLiteral("车位被占"));
    // QPointer turns null if the form is deleted during the pop, so the second tap is made only
    // while the button still exists.
    QPointer<QPushButton> submit = form->submitBtn();
    tap(submit);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    if (submit)
        tap(submit);
    ASSERT_TRUE(waitUntil([&] { return root->appearance() == platform::ViewController::Appearance::Appeared; }));
    EXPECT_EQ(server.requestCount(), 1);
    // A single success toast shows that the late tap sent nothing more.
    EXPECT_EQ(platform::Toast::recentTexts().count(QStringLiteral("投诉建议提交成功！")), 1);
}

TEST_F(ComplainTest, FailureKeepsTheTextForAnotherTry)
{
    server.setAnswer(appPath("/complain"), failure(QStringLiteral("服务器繁忙")));
    startWith(QStringLiteral("晚上收费不对"));
    tap(form->submitBtn());
    ASSERT_TRUE(waitForToast(QStringLiteral("服务器繁忙")));
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(text(), QStringLiteral("晚上收费不对"));
    // The failure ended the sending: the next tap sends again.
    tap(form->submitBtn());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }));
}
