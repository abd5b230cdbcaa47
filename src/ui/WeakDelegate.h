#pragma once

#include <memory>

// Base of the delegate interfaces that views hold without owning them. A holder keeps a
// WeakDelegate::Pointer, which reads null from the moment the delegate's interface part is destroyed,
// so a view that outlives its delegate (or is torn down together with it) never calls into a dead
// object. Works for any delegate, QObject or not.
class WeakDelegate
{
public:
    template<class T> class Pointer
    {
    public:
        Pointer() = default;
        Pointer(T* delegate)
            : m_delegate(delegate)
        {
            if (delegate)
                m_alive = static_cast<const WeakDelegate*>(delegate)->m_alive;
        }
        T* get() const { return m_alive.expired() ? nullptr : m_delegate; }
        T* operator->() const { return get(); }
        explicit operator bool() const { return get() != nullptr; }

    private:
        T* m_delegate = nullptr;
        std::weak_ptr<const char> m_alive;
    };

protected:
    WeakDelegate() = default;
    // A copy is another delegate, with a life of its own.
    WeakDelegate(const WeakDelegate&) {}
    WeakDelegate& operator=(const WeakDelegate&) { return *this; }
    ~WeakDelegate() = default;

private:
    std::shared_ptr<const char> m_alive = std::make_shared<const char>('\0');
};
