// Threads and stores that race to add the same rows: every lookup and the insert that
// depends on it are one step, within one store and across two stores on one file.
#include "complist/ComputerList.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kDatabaseName[] = "races.db";
constexpr int kThreads = 8;
constexpr int kRounds = 120;

// One number from a query on a raw connection to the same file; -1 when it fails.
long QueryNumber(const std::string& path, const char* sql)
{
    long value = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

std::string RoundName(const char* prefix, int round)
{
    return prefix + std::to_string(round);
}

// Holds each thread until all of them have arrived, round after round. The standard
// library's std::barrier of this compiler can lose a wake-up on Windows and leave
// every thread waiting for good; a mutex and a condition variable cannot.
class RoundStart {
public:
    explicit RoundStart(int threads) : threads_(threads) {}

    void arriveAndWait()
    {
        std::unique_lock lock(mutex_);
        const unsigned long long round = round_;
        if (++arrived_ == threads_) {
            arrived_ = 0;
            ++round_;
            allArrived_.notify_all();
            return;
        }
        allArrived_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable allArrived_;
    const int threads_;
    int arrived_ = 0;
    unsigned long long round_ = 0;
};

// kThreads threads, each with its store (stores[thread % stores.size()]), run
// step(store, thread, round) for every round, starting each round together.
template <typename Step> void RunRounds(const std::vector<IComputerList2*>& stores, Step step)
{
    RoundStart start(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            IComputerList2* store = stores[static_cast<size_t>(thread) % stores.size()];
            for (int round = 0; round < kRounds; ++round) {
                start.arriveAndWait();
                step(store, thread, round);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

class StoreRaces : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        for (int i = 0; i < GetParam(); ++i) {
            IComputerList2* store = nullptr;
            ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
            stores.push_back(store);
            ASSERT_EQ(S_OK, store->Open(kDatabaseName));
        }
    }
    void TearDown() override
    {
        for (IComputerList2* store : stores) {
            DestroyComputerList2(store);
        }
    }
    std::string DatabasePath() const { return folder.file(kDatabaseName); }

    vos_test::TempFolder folder{"complist-races"};
    vos_test::DataFolderHost host{folder.path() + "\\"};
    std::vector<IComputerList2*> stores;
};

TEST_P(StoreRaces, AComputerAddedByManyAtOnceIsStoredOnce)
{
    std::vector<HRESULT> results(static_cast<size_t>(kRounds) * kThreads, E_PENDING);
    RunRounds(stores, [&](IComputerList2* store, int thread, int round) {
        // A read first, as the console's refresh does: the short read transaction
        // that reads share must not be taken for the write transaction of the add.
        BYTE* names = nullptr;
        long size = 0;
        if (store->GetComputerList(&names, &size) == S_OK) {
            store->FreeComputerList(names);
        }
        results[static_cast<size_t>(round) * kThreads + thread] = store->AddComputer(RoundName("PC", round).c_str());
    });
    int wrongRounds = 0;
    std::string first;
    for (int round = 0; round < kRounds; ++round) {
        int added = 0;
        int known = 0;
        for (int thread = 0; thread < kThreads; ++thread) {
            const HRESULT result = results[static_cast<size_t>(round) * kThreads + thread];
            added += result == S_OK;
            known += result == S_FALSE;
        }
        if (added != 1 || known != kThreads - 1) {
            if (wrongRounds++ == 0) {
                first = "round " + std::to_string(round) + ": " + std::to_string(added) + " added, " +
                    std::to_string(known) + " found it there";
            }
        }
    }
    EXPECT_EQ(0, wrongRounds) << "first: " << first;
    EXPECT_EQ(kRounds, QueryNumber(DatabasePath(), "SELECT count(*) FROM cl_computers"));
}

TEST_P(StoreRaces, ASchemaItemSetByManyAtOnceIsStoredOnceWithOneId)
{
    std::vector<long> ids(static_cast<size_t>(kRounds) * kThreads, -1);
    std::vector<HRESULT> results(ids.size(), E_PENDING);
    RunRounds(stores, [&](IComputerList2* store, int thread, int round) {
        SchemaItem item{};
        item.type = 1;
        item.app_id = 7;
        item.id = 1000 + round;
        lstrcpynA(item.name, RoundName("Item ", round).c_str(), sizeof item.name);
        const size_t slot = static_cast<size_t>(round) * kThreads + thread;
        results[slot] = store->SetSchemaItem(&item, &ids[slot]);
    });
    int wrongRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        const long first = ids[static_cast<size_t>(round) * kThreads];
        bool wrong = false;
        for (int thread = 0; thread < kThreads; ++thread) {
            const size_t slot = static_cast<size_t>(round) * kThreads + thread;
            wrong = wrong || results[slot] != S_OK || ids[slot] != first;
        }
        wrongRounds += wrong;
    }
    EXPECT_EQ(0, wrongRounds) << "rounds in which the threads did not all get the one id";
    EXPECT_EQ(kRounds, QueryNumber(DatabasePath(), "SELECT count(*) FROM cl_schema WHERE app_id=7"));
}

// Half the threads add an operation to a computer while the other half delete that
// computer: whatever the order, no operation is left whose computer is gone.
TEST_P(StoreRaces, NoOperationOutlivesItsComputer)
{
    RunRounds(stores, [&](IComputerList2* store, int thread, int round) {
        const std::string name = RoundName("OP", round);
        if (thread % 2 == 0) {
            PendingOperation op{};
            op.app_id = 1;
            op.id = 1133;
            long opId = 0;
            store->AddPendingOperation(name.c_str(), &op, 0, &opId);
        } else {
            store->DeleteComputer(name.c_str());
        }
    });
    EXPECT_EQ(0,
              QueryNumber(DatabasePath(),
                          "SELECT count(*) FROM cl_pendingops WHERE cpu_id NOT IN "
                          "(SELECT cpu_id FROM cl_computers)"));
    EXPECT_EQ(0,
              QueryNumber(DatabasePath(),
                          "SELECT count(*) FROM (SELECT cpu_name FROM cl_computers GROUP BY "
                          "cpu_name HAVING count(*)>1)"));
}

// Stores that open one new file at the same moment, as consoles started together on a
// fresh storage location do: each finds the tables that another has just made, and
// none fails for a table that is already there.
TEST(StoreOpenRaces, StoresOpeningOneNewFileAtOnceAllOpenIt)
{
    constexpr int kNewFiles = 24;
    vos_test::TempFolder folder("complist-openraces");
    vos_test::DataFolderHost host(folder.path() + "\\");
    std::vector<IComputerList2*> stores;
    for (int i = 0; i < kThreads; ++i) {
        IComputerList2* store = nullptr;
        ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
        stores.push_back(store);
    }
    std::vector<HRESULT> results(static_cast<size_t>(kNewFiles) * kThreads, E_PENDING);
    RunRounds(stores, [&](IComputerList2* store, int thread, int round) {
        if (round < kNewFiles) {
            results[static_cast<size_t>(round) * kThreads + thread] = store->Open(
                (RoundName("new", round) + ".db").c_str());
        }
    });
    for (IComputerList2* store : stores) {
        DestroyComputerList2(store);
    }
    int failedOpens = 0;
    for (const HRESULT result : results) {
        failedOpens += result != S_OK;
    }
    EXPECT_EQ(0, failedOpens) << "of " << results.size();
    for (int round = 0; round < kNewFiles; ++round) {
        const std::string path = folder.file(RoundName("new", round) + ".db");
        EXPECT_EQ(5, QueryNumber(path, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name LIKE 'cl_%'"))
            << path;
        EXPECT_EQ(1, QueryNumber(path, "SELECT count(*) FROM cl_schema WHERE name='Last Checkin'")) << path;
    }
}

std::string StoreCountName(const testing::TestParamInfo<int>& info)
{
    return info.param == 1 ? "OneStore" : "TwoStoresOnOneFile";
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreRaces, testing::Values(1, 2), StoreCountName);

} // namespace
