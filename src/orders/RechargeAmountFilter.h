#pragma once

#include <QString>

// The rules of a recharge amount, shared by the recharge forms: what may be typed into the amount
// field, and which amounts may be recharged.
class RechargeAmountFilter
{
public:
    // The most one recharge may be, in fen (10000 yuan).
    static constexpr qint64 kMaxFen = 1000000;

    // Judges a proposed change of the field: `inserted` typed or pasted at `position` of `current` (the
    // text before the change). Only the first inserted character counts; a deletion always passes. No
    // leading "0" or ".", one point, digits at most two places after it. hasPoint is the form's
    // "a point was typed" state, cleared when the text holds none and set when a point is accepted.
    // A refusal writes its reason to the system log and returns false.
    static bool shouldChangeCharacters(const QString& current, int position, const QString& inserted, bool& hasPoint);

    // The leading number of the text, in fen, is above 0 and not above 10000 yuan.
    static bool isAmountInRange(const QString& text);
};
