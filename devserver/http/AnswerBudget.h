#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// The memory that answers waiting to be written may hold, across every connection. An answer is written
// while its client reads it, so clients that read nothing would otherwise hold a copy each of whatever they
// asked for; an answer takes what it keeps in memory (a file's part being sent) from here first, and is refused
// when there is no room. Each holder (the account an answer is for) has at most its share, so that one account's slow
// connections cannot take the room everyone else's answers need. And a part of the budget is kept for holders that hold
// none of it and were not refused in the last moments (whose answers do not keep coming one after another): however
// many accounts keep their shares filled, a user with no answer under way finds room for one.
class AnswerBudget
{
public:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static constexpr qint64 kShareBytes = kMaxBytes / 4;
    // Taken only by a holder that holds nothing: room for two of the largest pictures at once.
    static constexpr qint64 kKeptForNewBytes = kMaxBytes / 4;

    // A hold on `bytes` of the budget for the holder, given back when the last copy of it goes; none when the
    // holder's share or the budget open to it has no room.
    static std::shared_ptr<const void> take(const QString& holder, qint64 bytes);
};
