// The amount field's rules: what may be typed or pasted, and what may be sent.
#include <gtest/gtest.h>

#include "wallet/RechargeAmount.h"

namespace {

// One edit as the field reports it. It holds the text before the edit, the cursor position, how
// many characters are removed there, the characters inserted (a paste when more than one) and the
// expected refusal message.
struct Change
{
    const char* text;
    int position;
    int removed;
    const char* inserted;
    const char* refusal; // nullptr: accepted
};

} // namespace

TEST(RechargeAmount, EveryInsertedCharacterIsJudged)
{
    // The first-digit rule judges the text after the edit. Replacing "5" with "0" at 0 is refused
    // like inserting "0" before it. In "1234", a point at 1 would leave "1.234" with three
    // decimals and is refused, while at 2 it gives "12.34" and passes.
    const Change cases[] = {
        {"", 0, 0, "5", nullptr},
        {"", 0, 0, "0", "第一个数字不能为0"},
        {"", 0, 0, ".", "第一个数字不能为小数点"},
        {"", 0, 0, "a", "您输入的格式不正确"},
        {"5", 1, 0, "0", nullptr},
        {"50", 2, 0, ".", nullptr},
        {"50.", 3, 0, ".", "小数点已存在"},
        {"12.3", 4, 0, "4", nullptr},
        {"12.34", 5, 0, "5", "最多输入两位小数"},
        {"12.5", 0, 0, "1", "最多输入两位小数"},  // before the point's digits: refused
        {"12.5", 2, 0, "3", nullptr},             // right before the point
        {"12.34", 3, 0, "9", "最多输入两位小数"}, // a third decimal in the middle
        {"1234", 1, 0, ".", "最多输入两位小数"},  // would leave three decimals
        {"1234", 2, 0, ".", nullptr},
        {"12.34", 4, 1, "", nullptr}, // deletions always pass
        {"5", 0, 1, "0", "第一个数字不能为0"},
        {"5", 0, 0, "0", "第一个数字不能为0"},
        // Pastes: every character, not only the first.
        {"", 0, 0, "1,000", "您输入的格式不正确"},
        {"", 0, 0, "0.001", "第一个数字不能为0"},
        {"", 0, 0, "1.001", "最多输入两位小数"},
        {"", 0, 0, "12.50", nullptr},
        {"", 0, 0, "1.2.3", "小数点已存在"},
        {"", 0, 0, "１２", "您输入的格式不正确"}, // full-width digits
        {"8", 1, 0, "00000000000", nullptr},      // any length
    };
    for (const Change& change : cases) {
        // judge gets the text before the edit and the edit itself, never the result.
        const auto verdict = RechargeAmount::judge(QString::fromUtf8(change.text), change.position, change.removed,
                                                   QString::fromUtf8(change.inserted));
        // Labels each failure with the edit, so a failing row can be found in the output.
        const QString what = QStringLiteral("'%1' at %2 into '%3'")
                                 .arg(QString::fromUtf8(change.inserted))
                                 .arg(change.position)
                                 .arg(QString::fromUtf8(change.text));
        EXPECT_EQ(verdict.accepted, change.refusal == nullptr) << what.toStdString();
        // An accepted edit must carry an empty refusal.
        EXPECT_EQ(verdict.refusal, change.refusal ? QString::fromUtf8(change.refusal) : QString())
            << what.toStdString();
    }
}

TEST(RechargeAmount, OnlyWholeAmountsOfTwoDecimalsInRangeMayBeSent)
{
    using Problem = RechargeAmount::Problem;
    // Converts text to fen, hundredths of a yuan. fen is nullopt when the text may not be sent,
    // and problem says why.
    const struct
    {
        const char* text;
        std::optional<qint64> fen;
        Problem problem;
    } cases[] = {
        {"", std::nullopt, Problem::Empty},
        {"0", std::nullopt, Problem::Invalid},
        {"0.00", std::nullopt, Problem::Invalid},
        {"0.01", 1, Problem::Invalid},
        {"0.5", 50, Problem::Invalid},
        {"2.10", 210, Problem::Invalid},
        {"1.05", 105, Problem::Invalid},
        {"50", 5000, Problem::Invalid},
        {"12.", 1200, Problem::Invalid},
        {"10000", 1000000, Problem::Invalid},
        {"10000.00", 1000000, Problem::Invalid},
        {"10000.01", std::nullopt, Problem::Invalid},
        {"99999999999999999999999", std::nullopt, Problem::Invalid},
        {"1,000", std::nullopt, Problem::Invalid},
        {"0.001", std::nullopt, Problem::Invalid},
        {".", std::nullopt, Problem::Invalid},
        {".5", 50, Problem::Invalid},
        {"1e3", std::nullopt, Problem::Invalid},
        {" 5", std::nullopt, Problem::Invalid},
        {"-5", std::nullopt, Problem::Invalid},
    };
    for (const auto& row : cases) {
        const auto submission = RechargeAmount::read(QString::fromUtf8(row.text));
        EXPECT_EQ(submission.fen, row.fen) << row.text;
        // problem is checked only when no amount is read. In the table, only the empty text is
        // Empty and all other unreadable texts are Invalid.
        if (!row.fen) {
            EXPECT_EQ(submission.problem, row.problem) << row.text;
        }
    }
}
