// The store's accesses in one process: readers beside a writer that holds the store, each on one committed
// state; reads and writes nested on one thread; statements kept and reused, the same text nested.
#include "store/Store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("store.db")), &error)) << error.toStdString();
        ASSERT_TRUE(store.exec(QStringLiteral("CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
                                              "INSERT INTO items(name) VALUES ('a'), ('b');")));
    }

    qint64 count()
    {
        Store::Statement row(store, "SELECT COUNT(*) FROM items");
        return row.next() ? row.integer(0) : -1;
    }
    bool insert(const QString& name)
    {
        Store::Statement row(store, "INSERT INTO items(name) VALUES (?)");
        return row.bindText(1, name).run();
    }

    QTemporaryDir dir;
    Store store;
};

constexpr auto kPatience = std::chrono::seconds(20);

} // namespace

TEST_F(StoreTest, AReaderIsAnsweredWhileTheWriterHoldsTheStore)
{
    std::promise<void> written;
    std::promise<void> readDone;
    std::thread writer([&] {
        auto guard = store.lock();
        ASSERT_TRUE(store.exec(QStringLiteral("SAVEPOINT w")));
        ASSERT_TRUE(insert(QStringLiteral("uncommitted")));
        EXPECT_EQ(count(), 3); // the writer reads its own state
        written.set_value();
        // Holds the store until the reader has its answer (or gives up).
        readDone.get_future().wait_for(kPatience);
        ASSERT_TRUE(store.exec(QStringLiteral("RELEASE w")));
    });
    written.get_future().wait();
    auto reading = std::async(std::launch::async, [&] {
        auto guard = store.read();
        return count();
    });
    ASSERT_EQ(reading.wait_for(kPatience), std::future_status::ready) << "the reader waited for the writer";
    EXPECT_EQ(reading.get(), 2); // committed rows only
    readDone.set_value();
    writer.join();
    auto guard = store.read();
    EXPECT_EQ(count(), 3);
}

TEST_F(StoreTest, AReadKeepsOneStateAndSeesItsOwnThreadsWrites)
{
    auto reading = store.read();
    EXPECT_EQ(count(), 2);
    std::thread([&] { EXPECT_TRUE(insert(QStringLiteral("other thread"))); }).join();
    EXPECT_EQ(count(), 2); // another's commit is not in this read's state
    {
        auto writing = store.lock(); // a write inside the read
        EXPECT_TRUE(insert(QStringLiteral("this thread")));
        auto nested = store.read(); // a read inside the write reads the writer's state
        EXPECT_EQ(count(), 4);
    }
    EXPECT_EQ(count(), 4); // the read sees what it wrote, and all committed before
}

TEST_F(StoreTest, AReaderCannotWrite)
{
    std::thread([&] {
        auto reading = store.read();
        EXPECT_FALSE(insert(QStringLiteral("refused")));
    }).join();
    EXPECT_EQ(count(), 2);
}

TEST_F(StoreTest, KeptStatementsAreResetAndTheSameTextNests)
{
    auto guard = store.read();
    for (int round = 0; round < 3; ++round) {
        Store::Statement outer(store, "SELECT name FROM items WHERE id >= ? ORDER BY id");
        outer.bindInt(1, 1);
        QStringList pairs;
        while (outer.next()) {
            Store::Statement inner(store, "SELECT name FROM items WHERE id >= ? ORDER BY id");
            inner.bindInt(1, 2);
            ASSERT_TRUE(inner.next());
            pairs.append(outer.text(0) + inner.text(0));
        }
        EXPECT_EQ(pairs, QStringList({QStringLiteral("ab"), QStringLiteral("bb")})) << round;
    }
    Store::Statement unbound(store, "SELECT COUNT(*) FROM items WHERE id >= ?");
    ASSERT_TRUE(unbound.next());
    EXPECT_EQ(unbound.integer(0), 0); // a kept statement's old bindings are cleared
}
