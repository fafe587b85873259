// How the store copes with a large computer list: loading N computers with M
// system-information values each, then one refresh of the computer view as the
// console makes it (every value of every computer, the computer list, and each
// computer's pending operations).
//
// Usage: complist_bench [N...]   (default 1000 5000; M is 8)
#include "complist/ComputerList.h"
#include "complist/FlatLists.h"
#include "tests/support/DataFolderHost.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kValuesPerComputer = 8;
constexpr long kAppId = 4;

class Stopwatch {
public:
    Stopwatch()
    {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Seconds() const
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER start_;
};

void Report(const char* what, double seconds, long operations)
{
    std::printf("  %-34s %9.3f s  %8ld ops  %9.1f us/op\n", what, seconds, operations,
                operations > 0 ? seconds * 1e6 / static_cast<double>(operations) : 0.0);
}

bool Run(long computers)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder =
        std::string(temp) + "complist_bench_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(computers);
    CreateDirectoryA(folder.c_str(), nullptr);
    vos_test::DataFolderHost host(folder + "\\");
    IComputerList2* store = nullptr;
    if (CreateComputerList2(&store, &host) != S_OK || store->Open("bench.db") != S_OK) {
        std::printf("cannot open the store in %s\n", folder.c_str());
        DestroyComputerList2(store);
        return false;
    }
    std::printf("N = %ld computers, M = %ld values each\n", computers, kValuesPerComputer);

    std::vector<std::string> names;
    for (long i = 0; i < computers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PC%05ld", i);
        names.emplace_back(name);
    }

    bool ok = true;
    {
        Stopwatch watch;
        for (const std::string& name : names) {
            ok = ok && SUCCEEDED(store->AddComputer(name.c_str()));
        }
        Report("load: AddComputer", watch.Seconds(), computers);
    }
    {
        Stopwatch watch;
        for (const std::string& name : names) {
            for (long id = 1; id <= kValuesPerComputer; ++id) {
                const std::string value = name + " value " + std::to_string(id);
                ok = ok && store->SetSysInfo(name.c_str(), kAppId, id, reinterpret_cast<const BYTE*>(value.c_str()),
                                             static_cast<long>(value.size() + 1)) == S_OK;
            }
        }
        Report("load: SetSysInfo", watch.Seconds(), computers * kValuesPerComputer);
    }

    Stopwatch refresh;
    {
        Stopwatch watch;
        BYTE* buffer = nullptr;
        long size = 0;
        ok = ok && store->GetComputerList(&buffer, &size) == S_OK;
        std::vector<std::string> listed;
        UnpackComputerNameList(listed, buffer, size);
        store->FreeComputerList(buffer);
        ok = ok && static_cast<long>(listed.size()) == computers;
        Report("refresh: GetComputerList", watch.Seconds(), 1);
    }
    {
        Stopwatch watch;
        for (const std::string& name : names) {
            for (long id = 1; id <= kValuesPerComputer; ++id) {
                BYTE* data = nullptr;
                long size = 0;
                ok = ok && store->GetSysInfo(name.c_str(), kAppId, id, &data, &size) == S_OK;
                store->FreeSysInfo(data);
            }
        }
        Report("refresh: GetSysInfo", watch.Seconds(), computers * kValuesPerComputer);
    }
    {
        Stopwatch watch;
        for (const std::string& name : names) {
            BYTE* buffer = nullptr;
            long size = 0;
            ok = ok && store->GetPendingOperationList(name.c_str(), 0, &buffer, &size) == S_OK;
            store->FreePendingOperationList(buffer);
        }
        Report("refresh: GetPendingOperationList", watch.Seconds(), computers);
    }
    Report("refresh: total", refresh.Seconds(), computers * (kValuesPerComputer + 1) + 1);

    DestroyComputerList2(store);
    const std::string database = folder + "\\bench.db";
    DeleteFileA(database.c_str());
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::printf("  some operation failed\n");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::strtol(argv[i], nullptr, 10));
    }
    if (sizes.empty()) {
        sizes = {1000, 5000};
    }
    bool ok = true;
    for (long computers : sizes) {
        ok = Run(computers) && ok;
    }
    return ok ? 0 : 1;
}
