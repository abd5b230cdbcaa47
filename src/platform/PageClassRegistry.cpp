/*
 * Maps class names to factories in one function-local static hash. An empty name or empty factory
 * is ignored, and a later registration under the same name replaces the earlier factory.
 */
#include "platform/PageClassRegistry.h"

#include "platform/ViewController.h"

namespace platform {

QHash<QString, PageClassRegistry::Factory>& PageClassRegistry::factories()
{
    static QHash<QString, Factory> registry;
    return registry;
}

void PageClassRegistry::registerClass(const QString& className, Factory factory)
{
    if (!className.isEmpty() && factory)
        factories().insert(className, std::move(factory));
}

bool PageClassRegistry::isRegistered(const QString& className)
{
    return factories().contains(className);
}

ViewController* PageClassRegistry::make(const QString& className)
{
    const auto found = factories().constFind(className);
    // Each call runs the factory again, so every call returns a new screen.
    return found == factories().cend() ? nullptr : (*found)();
}

} // namespace platform
