#pragma once

#include <QString>

#include <functional>

class Store;

// Wrong passwords counted per account and kind (the login password, the payment password), in the store so
// that the count holds across restarts. kMaxWrong wrong ones in a row (within kWindowSecs of the first) lock
// that kind of password for kLockSecs: while locked nothing is checked and the right password is refused too.
// A right password clears the count.
class PasswordTries
{
public:
    enum class Kind { Login, Payment };
    static constexpr int kMaxWrong = 5;
    static constexpr qint64 kLockSecs = 3600;
    static constexpr qint64 kWindowSecs = 24 * 3600;

    // Checks a password with `matches` (not called while locked). Empty when it is right; otherwise the
    // refusal: `wrongText` for a wrong one, or the lock's text (with the minutes left) when locked or when
    // this wrong one locks.
    static QString refusal(Store& store, const QString& usercode, Kind kind, const std::function<bool()>& matches,
                           const QString& wrongText);
    // Forgets the count and any lock (a password reset proven by an SMS code).
    static bool clear(Store& store, const QString& usercode, Kind kind);
};
