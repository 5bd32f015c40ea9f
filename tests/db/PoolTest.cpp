/*
 * Checks the pool entry type and the pool's reference-counting wrapper. TOPXConnectionPoolItem
 * carries retry settings and a log callback that it passes on to its connection's events.
 * TPoolItem wraps one such item, counts users through Acquire and Release, stamps the moment it
 * last became idle, and deletes the item only when built as its owner. The fixture replaces the
 * clock with one the test sets by hand, so idle times are exact values.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

#include "db/OPXConnection.Pool.h"
#include "db/PoolManager.h"
#include "tests/db/DbTestSupport.h"

namespace
{
// A clock the test moves by hand.
class PoolItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The now function reads the atomic value, so threads that release the item see whatever
        // SetClock stored last.
        SetNowFunction([this] { return FClock.load(); });
    }
    // The hand-moved clock is removed after each test, so no other test reads this fixture's
    // value.
    void TearDown() override { SetNowFunction(nullptr); }
    void SetClock(double value) { FClock = value; }

private:
    std::atomic<double> FClock{45000.25};
};

class TTrackedItem : public TOPXConnectionPoolItem
{
public:
    explicit TTrackedItem(bool *destroyed)
        : FDestroyed(destroyed)
    {
    }
    // Records destruction through the caller's flag, which must outlive the item.
    ~TTrackedItem() override { *FDestroyed = true; }

private:
    bool *FDestroyed;
};
} // namespace

TEST(ConnectionPoolItemTest, StartsWithItsRetrySettings)
{
    TOPXConnectionPoolItem item;
    EXPECT_EQ(item.Connection(), nullptr);
    EXPECT_EQ(item.Retry(), 5);
    EXPECT_EQ(item.Sleep(), 1000);
    EXPECT_EQ(item.RetryCount(), 0);
    EXPECT_FALSE(item.IsHandledError());
}

TEST(ConnectionPoolItemTest, TheLogCallbackBecomesTheConnectionsLogSink)
{
    auto connection = NewConnection();
    // With a connection present, SetOnLog installs the callback as the connection's log sink, so
    // lines logged through its events reach it.
    TOPXConnectionPoolItem item(connection);
    QStringList lines;
    item.SetOnLog([&](const QString &line) { lines << line; });
    ASSERT_TRUE(item.OnLog());
    connection->Events()->Log(QStringLiteral("through the connection"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("through the connection")});
}

TEST(ConnectionPoolItemTest, WithoutAConnectionTheLogCallbackIsOnlyKept)
{
    TOPXConnectionPoolItem item;
    QStringList lines;
    item.SetOnLog([&](const QString &line) { lines << line; });
    ASSERT_TRUE(item.OnLog());
    item.OnLog()(QStringLiteral("kept"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
}

TEST_F(PoolItemTest, ANewItemIsIdleSinceItsCreation)
{
    SetClock(45100.5);
    // The second argument makes the wrapper own and later delete the new item. A fresh wrapper has
    // no users and counts as idle from the clock at construction.
    TPoolItem<TOPXConnectionPoolItem> item(new TOPXConnectionPoolItem, true);
    EXPECT_EQ(item.GetRefCount(), 0);
    TDateTime idle;
    ASSERT_TRUE(item.IsIdle(idle));
    EXPECT_EQ(idle.Value, 45100.5);
}

TEST_F(PoolItemTest, TheLastReleaseMakesItIdleAndStampsTheTime)
{
    TOPXConnectionPoolItem instance;
    TPoolItem<TOPXConnectionPoolItem> item(&instance, false);
    EXPECT_EQ(item.Acquire(), &instance);
    EXPECT_EQ(item.Acquire(), &instance);
    SetClock(45200.0);
    // Two acquires and one release leave one user. Only the release that brings the count to zero
    // stamps the clock, here 45300.0 and not 45200.0.
    item.Release();
    TDateTime idle(1.0);
    EXPECT_FALSE(item.IsIdle(idle));
    EXPECT_EQ(idle.Value, 1.0); // untouched while busy
    EXPECT_EQ(item.GetRefCount(), 1);
    SetClock(45300.0);
    item.Release();
    ASSERT_TRUE(item.IsIdle(idle));
    EXPECT_EQ(idle.Value, 45300.0);
}

TEST_F(PoolItemTest, AReleaseWithoutUsersKeepsZeroAndMovesTheIdleTime)
{
    TPoolItem<TOPXConnectionPoolItem> item(new TOPXConnectionPoolItem, true);
    SetClock(45400.0);
    item.Release();
    EXPECT_EQ(item.GetRefCount(), 0);
    TDateTime idle;
    ASSERT_TRUE(item.IsIdle(idle));
    EXPECT_EQ(idle.Value, 45400.0);
}

TEST_F(PoolItemTest, TheItemFreesItsInstanceOnlyWhenItOwnsIt)
{
    bool destroyed = false;
    auto *kept = new TTrackedItem(&destroyed);
    { TPoolItem<TOPXConnectionPoolItem> item(kept, false); }
    EXPECT_FALSE(destroyed);
    { TPoolItem<TOPXConnectionPoolItem> item(kept, true); }
    EXPECT_TRUE(destroyed);
}

TEST_F(PoolItemTest, TwoThreadsHoldingTheItemCountAsTwoUsers)
{
    TOPXConnectionPoolItem instance;
    TPoolItem<TOPXConnectionPoolItem> item(&instance, false);
    // acquired counts the two users plus the main thread's arrive_and_wait, so the main thread
    // checks the count only once both hold the item. release opens once for both.
    std::latch acquired(3);
    std::latch release(1);
    std::vector<std::thread> users;
    for (int i = 0; i < 2; ++i) {
        users.emplace_back([&] {
            EXPECT_EQ(item.Acquire(), &instance);
            acquired.count_down();
            release.wait();
            item.Release();
        });
    }
    acquired.arrive_and_wait();
    EXPECT_EQ(item.GetRefCount(), 2);
    TDateTime idle;
    EXPECT_FALSE(item.IsIdle(idle));
    // The clock is set before the users are let go, so whichever release comes last stamps
    // 46000.0.
    SetClock(46000.0);
    release.count_down();
    for (auto &t : users)
        t.join();
    EXPECT_EQ(item.GetRefCount(), 0);
    ASSERT_TRUE(item.IsIdle(idle));
    EXPECT_EQ(idle.Value, 46000.0);
}

TEST_F(PoolItemTest, TheCountHoldsUnderConcurrentAcquireAndRelease)
{
    TOPXConnectionPoolItem instance;
    TPoolItem<TOPXConnectionPoolItem> item(&instance, false);
    constexpr int Rounds = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    // The reader polls while two threads acquire and release. With at most two users, any count
    // outside 0 to 2 counts as a bad read.
    std::thread reader([&] {
        while (!done) {
            const int users = item.GetRefCount();
            TDateTime idle;
            const bool isIdle = item.IsIdle(idle);
            if (users < 0 || users > 2 || (isIdle && item.GetRefCount() < 0))
                ++badReads;
        }
    });
    std::vector<std::thread> users;
    for (int i = 0; i < 2; ++i) {
        users.emplace_back([&] {
            for (int r = 0; r < Rounds; ++r) {
                item.Acquire();
                item.Release();
            }
        });
    }
    for (auto &t : users)
        t.join();
    done = true;
    reader.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(item.GetRefCount(), 0);
    TDateTime idle;
    EXPECT_TRUE(item.IsIdle(idle));
}
