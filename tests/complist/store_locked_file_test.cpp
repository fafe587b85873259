// The store over a database file that another connection keeps locked: how long it
// waits is counted in the sleeps that SQLite's busy handler asks for, through a VFS
// whose sleep only adds the time up, so the test neither waits nor depends on the clock.
#include "complist/ComputerList.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

namespace {

constexpr char kDatabaseName[] = "locked.db";
// The store's busy timeout, in microseconds as the VFS is asked to sleep them.
constexpr long long kBusyTimeoutUs = 10000LL * 1000;

std::atomic<long long> g_sleptUs{0};

int CountSleep(sqlite3_vfs*, int microseconds)
{
    g_sleptUs += microseconds;
    return microseconds;
}

// The system's VFS with a sleep that does not sleep, made the default for one scope.
class CountingSleepVfs {
public:
    CountingSleepVfs() : system_(sqlite3_vfs_find(nullptr))
    {
        if (system_ != nullptr) {
            vfs_ = *system_;
            vfs_.zName = "counting-sleep";
            vfs_.pNext = nullptr;
            vfs_.xSleep = CountSleep;
            registered_ = sqlite3_vfs_register(&vfs_, 1) == SQLITE_OK;
        }
    }
    ~CountingSleepVfs()
    {
        if (registered_) {
            sqlite3_vfs_unregister(&vfs_);
            sqlite3_vfs_register(system_, 1);
        }
    }
    CountingSleepVfs(const CountingSleepVfs&) = delete;
    CountingSleepVfs& operator=(const CountingSleepVfs&) = delete;
    bool Registered() const { return registered_; }

private:
    sqlite3_vfs* system_;
    sqlite3_vfs vfs_{};
    bool registered_ = false;
};

TEST(StoreLockedFile, OpenWaitsOutOneBusyTimeoutNotOnePerStatement)
{
    vos_test::TempFolder folder("complistlocked");
    vos_test::DataFolderHost host(folder.path() + "\\");
    IComputerList* store = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList(&store, &host));
    ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    DestroyComputerList(store);

    CountingSleepVfs vfs;
    ASSERT_TRUE(vfs.Registered());
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder.file(kDatabaseName).c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));

    ASSERT_EQ(S_OK, CreateComputerList(&store, &host));
    g_sleptUs = 0;
    EXPECT_EQ(E_FAIL, store->Open(kDatabaseName));
    const long long slept = g_sleptUs;
    EXPECT_GE(slept, kBusyTimeoutUs);
    EXPECT_LT(slept, 2 * kBusyTimeoutUs) << "waited out " << slept / kBusyTimeoutUs << " busy timeouts";
    DestroyComputerList(store);

    // A connection that only reserves the file for its writes keeps no reader out:
    // the file with its tables opens.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    ASSERT_EQ(S_OK, CreateComputerList(&store, &host));
    EXPECT_EQ(S_OK, store->Open(kDatabaseName));
    DestroyComputerList(store);

    // Once the other connection lets go, the file opens as before.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(S_OK, CreateComputerList(&store, &host));
    EXPECT_EQ(S_OK, store->Open(kDatabaseName));
    EXPECT_EQ(S_OK, store->AddComputer("PC1"));
    DestroyComputerList(store);
}

} // namespace
