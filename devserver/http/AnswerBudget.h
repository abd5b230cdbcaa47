#pragma once

#include <QtGlobal>

#include <memory>

// The memory that answers waiting to be written may hold, across every connection. An answer is written
// while its client reads it, so clients that read nothing would otherwise hold a copy each of whatever they
// asked for; a large answer takes its size from here first, and is refused when there is no room.
class AnswerBudget
{
public:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    // A hold on `bytes` of the budget, given back when the last copy of it goes; none when there is no room.
    static std::shared_ptr<const void> take(qint64 bytes);
};
