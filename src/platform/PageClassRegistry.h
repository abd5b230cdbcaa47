#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace platform {

class ViewController;

// Screens that a pager makes from their class name alone. A screen class registers a factory once under
// its name; the pager asks for a new screen by that name (a plain init) and gets none for an unknown name.
class PageClassRegistry
{
public:
    using Factory = std::function<ViewController*()>;

    static void registerClass(const QString& className, Factory factory);
    template<typename T> static void registerClass(const QString& className)
    {
        registerClass(className, [] { return new T; });
    }
    static bool isRegistered(const QString& className);
    // A new screen of the class, or null when no such class is registered.
    static ViewController* make(const QString& className);

private:
    static QHash<QString, Factory>& factories();
};

} // namespace platform
