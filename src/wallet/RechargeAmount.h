#pragma once

#include <QString>

#include <optional>

// The rules of a recharge amount field, shared by the recharge screens: what may be typed or pasted,
// and what may be sent.
class RechargeAmount
{
public:
    // The verdict on one proposed change of the field: the characters in [position, position + removed)
    // replaced by `inserted`. Every inserted character is judged in turn against the text as it would
    // be; a refusal changes nothing and names the rule that refused (for the log).
    struct Verdict
    {
        bool accepted = true;
        QString refusal; // empty when accepted
    };
    static Verdict judge(const QString& text, int position, int removed, const QString& inserted);

    enum class Problem { Empty, Invalid };
    // The amount in fen when the whole text is a decimal amount with at most two decimals between
    // 0.01 and 10,000 yuan; the problem otherwise.
    struct Submission
    {
        std::optional<qint64> fen;
        Problem problem = Problem::Empty;
    };
    static Submission read(const QString& text);

    static constexpr qint64 kMaxFen = 1000000; // 10,000 yuan
};
