#pragma once

#include <QList>
#include <QPointer>

#include <memory>

namespace testsupport {

// While it lives, Service::create() hands out a new Fake each time (through the service's factory), and
// the test reaches every fake made through `made`, the newest through last(). Its end restores the
// service's own factory.
template<typename Service, typename Fake> class InstalledFakes
{
public:
    InstalledFakes()
    {
        Service::setFactory([this] {
            auto fake = std::make_unique<Fake>();
            made.append(fake.get());
            return std::unique_ptr<Service>(std::move(fake));
        });
    }
    ~InstalledFakes() { Service::setFactory({}); }
    InstalledFakes(const InstalledFakes&) = delete;
    InstalledFakes& operator=(const InstalledFakes&) = delete;

    Fake* last() const { return made.isEmpty() ? nullptr : made.last().data(); } // while it lives
    QList<QPointer<Fake>> made;
};

} // namespace testsupport
