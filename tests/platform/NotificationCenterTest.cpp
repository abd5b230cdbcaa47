/*
 * Tests a notification center in which each observer is registered under an owner, a name and
 * optionally a sender, and receives every matching post as a Notification carrying name, object
 * and userInfo. The tests cover delivery and filtering, removal by name or by owner, automatic
 * removal when the owner is destroyed, and changes made to observers from inside a handler while a
 * post is running. They also check nested posts and the shared default center. Each test builds
 * its own center, so no observers carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

#include "platform/NotificationCenter.h"

using platform::Notification;
using platform::NotificationCenter;

namespace {

// One shared notification name for most tests; it only has to differ from the other names posted
// here.
const QString kName = QStringLiteral("lmTestNotification");

} // namespace

TEST(NotificationCenter, DeliversNameObjectAndUserInfoToObserversOfThatName)
{
    NotificationCenter center;
    QObject owner;
    QList<Notification> received;
    int everyName = 0;
    center.addObserver(&owner, kName, [&](const Notification& n) { received.append(n); });
    // An empty name subscribes to every name, so this observer sees both posts below and everyName
    // ends at 2, while the kName observer sees only the first.
    center.addObserver(&owner, {}, [&](const Notification&) { ++everyName; });

    center.postNotificationName(kName, QStringLiteral("success"), {{QStringLiteral("LMNetworkStatus"), 4}});
    center.postNotificationName(QStringLiteral("other"));

    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].name, kName);
    EXPECT_EQ(received[0].object.toString(), QStringLiteral("success"));
    EXPECT_EQ(received[0].userInfo.value(QStringLiteral("LMNetworkStatus")).toInt(), 4);
    EXPECT_EQ(everyName, 2);
}

TEST(NotificationCenter, ObjectFilterMatchesOnlyThatSender)
{
    NotificationCenter center;
    QObject owner, senderA, senderB;
    QList<const QObject*> seen;
    // The fourth argument filters by sender: a post whose object is senderB, or a post with no
    // object at all, is not delivered, so only the third post reaches this handler.
    center.addObserver(
        &owner, kName, [&](const Notification& n) { seen.append(n.object.value<QObject*>()); }, &senderA);

    center.postNotificationName(kName, QVariant::fromValue<QObject*>(&senderB));
    center.postNotificationName(kName);
    center.postNotificationName(kName, QVariant::fromValue<QObject*>(&senderA));

    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], &senderA);
}

TEST(NotificationCenter, RemoveObserverByNameOrAll)
{
    NotificationCenter center;
    QObject owner;
    QStringList calls;
    center.addObserver(&owner, QStringLiteral("a"), [&](const Notification& n) { calls << n.name; });
    center.addObserver(&owner, QStringLiteral("b"), [&](const Notification& n) { calls << n.name; });

    // Removing with a name drops only that one registration; the later call without a name drops
    // every registration of the owner, leaving observerCount at 0.
    center.removeObserver(&owner, QStringLiteral("a"));
    center.postNotificationName(QStringLiteral("a"));
    center.postNotificationName(QStringLiteral("b"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("b")});

    center.removeObserver(&owner);
    center.postNotificationName(QStringLiteral("b"));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(center.observerCount(&owner), 0);
}

TEST(NotificationCenter, ObserversGoAwayWithTheirOwner)
{
    NotificationCenter center;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    const QObject* address = owner.get();
    center.addObserver(owner.get(), kName, [&](const Notification&) { ++calls; });
    // Destroying the owner must remove its observers, so the post reaches no handler; the saved
    // address is used only as a key for observerCount.
    owner.reset();
    center.postNotificationName(kName);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.observerCount(address), 0);
}

// A handler may tear down observers, its own owner included, while a post is being delivered.
TEST(NotificationCenter, HandlersMayRemoveObserversOrDeleteOwnersDuringPost)
{
    NotificationCenter center;
    QStringList calls;
    auto first = new QObject;
    auto second = std::make_unique<QObject>();
    auto third = std::make_unique<QObject>();
    QObject late;

    // Expected order within one post: first runs, removes third before its turn so third never
    // runs, and deletes its own owner. The observer it adds for late is not called during this
    // post, only in the next one. Second removes itself and destroys its owner while running, so
    // the second post reaches only late.
    center.addObserver(first, kName, [&, first](const Notification&) {
        calls << QStringLiteral("first");
        center.removeObserver(third.get());
        delete first; // its own owner
        center.addObserver(&late, kName, [&](const Notification&) { calls << QStringLiteral("late"); });
    });
    center.addObserver(second.get(), kName, [&](const Notification&) {
        calls << QStringLiteral("second");
        center.removeObserver(second.get(), kName);
        second.reset(); // the handler's own owner, while it runs
    });
    center.addObserver(third.get(), kName, [&](const Notification&) { calls << QStringLiteral("third"); });

    center.postNotificationName(kName);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    calls.clear();
    center.postNotificationName(kName);
    EXPECT_EQ(calls, QStringList{QStringLiteral("late")});
}

TEST(NotificationCenter, NestedPostsAreDeliveredInOrder)
{
    NotificationCenter center;
    QObject owner;
    QStringList calls;
    // The inner post is delivered completely inside the outer handler, so "inner" is recorded
    // right after "outer".
    center.addObserver(&owner, QStringLiteral("outer"), [&](const Notification& n) {
        calls << n.name;
        center.postNotificationName(QStringLiteral("inner"));
    });
    center.addObserver(&owner, QStringLiteral("inner"), [&](const Notification& n) { calls << n.name; });
    center.postNotificationName(QStringLiteral("outer"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
}

TEST(NotificationCenter, DefaultCenterIsOneInstance)
{
    // Two calls return the same address, so every caller shares one default center.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
