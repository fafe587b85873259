// The server object itself: binding, stored settings, connection tests, the
// interface's slot layout and Invoke over TCP to a runtime service on loopback.
#include "handles/Socket.h"

#include <ws2tcpip.h>

#include "handles/WinHandles.h"
#include "outside/InvokeFrame.h"
#include "suite/fileobjects/InvokeClient.h"
#include "tests/suite/fileobjects/FileObjectsFixture.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

class ServerTest : public FileObjectsTest {
protected:
    HRESULT Bind(const std::string& location)
    {
        // The location is passed with an explicit length, so the string need not end there.
        return server_->Initialize(location.c_str(), static_cast<DWORD>(location.size()));
    }

    // One Invoke to a service on this computer's port with the given reply timeout;
    // a failure hands out no reply.
    HRESULT InvokeWithReplyTimeout(unsigned short port, DWORD replyMs)
    {
        // The setting stays in place across both Bind and Invoke. It is deleted afterwards so
        // later tests see no override.
        SetSettingNumber("ReplyTimeoutMs", replyMs);
        HRESULT hr = Bind("WINSERVER:127.0.0.1:" + std::to_string(port));
        const BYTE request[4] = {1, 2, 3, 4};
        BYTE* answer = nullptr;
        DWORD answerSize = 0;
        if (SUCCEEDED(hr))
            hr = server_->Invoke(request, 4, &answer, &answerSize);
        DeleteSetting("ReplyTimeoutMs");
        // FreeReply is called only on success, the only case in which Invoke hands out a buffer.
        if (SUCCEEDED(hr))
            server_->FreeReply(answer);
        // A failed call must leave answer null.
        EXPECT_TRUE(SUCCEEDED(hr) || answer == nullptr);
        return hr;
    }
};

TEST_F(ServerTest, LocationsAreParsed)
{
    struct Case {
        const char* location;
        HRESULT expected;
    } cases[] = {
        {"FOLDER:C:\\somewhere\\", S_OK},
        {"folder:C:\\somewhere", S_OK},
        {"FOLDER:\\\\server\\share\\", S_OK},
        {"WINSERVER:127.0.0.1:34348", S_OK},
        {"WINSERVER:central", S_OK},
        {"FOLDER:relative\\path\\", E_INVALIDARG},
        {"FOLDER:", E_INVALIDARG},
        {"WINSERVER:", E_INVALIDARG},
        {"WINSERVER:host:0", E_INVALIDARG},
        {"WINSERVER:host:70000", E_INVALIDARG},
        {"WINSERVER:host:12a", E_INVALIDARG},
        {"WINSERVER::80", E_INVALIDARG},
        {"HTTP://host/", E_INVALIDARG},
    };
    // FOLDER: takes an absolute drive or UNC path, with or without a trailing backslash.
    // WINSERVER: takes a host and an optional port; an empty host, a port of 0, 70000 or "12a" are
    // refused. Prefixes match without regard to case, and unknown schemes are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(c.expected, Bind(c.location));
    }
}

TEST_F(ServerTest, InitializeUsesOnlyTheGivenLength)
{
    const std::string location = FolderLocation();
    const std::string padded = location + "ignored tail";
    // Only the given length is read. If the tail were read, the path would end in a folder that
    // does not exist, and the full test would fail.
    ASSERT_EQ(S_OK, server_->Initialize(padded.c_str(), static_cast<DWORD>(location.size())));
    EXPECT_EQ(S_OK, server_->TestConnection(TRUE));
}

TEST_F(ServerTest, UnboundObjectRefusesItsServices)
{
    // storage starts non-null, so the check proves a failing call sets it to null.
    IFileStorage* storage = reinterpret_cast<IFileStorage*>(1);
    EXPECT_TRUE(FAILED(server_->GetFileStorage(&storage)));
    EXPECT_EQ(nullptr, storage);
    EXPECT_TRUE(FAILED(server_->TestConnection(FALSE)));
}

TEST_F(ServerTest, StoredSettingsRoundTrip)
{
    ASSERT_EQ(S_OK, server_->SetStorageType(kStorageServer));
    ASSERT_EQ(S_OK, server_->SetLocation("central"));
    ASSERT_EQ(S_OK, server_->SetReplicationEnabled(TRUE));
    ASSERT_EQ(S_OK, server_->SetUpdateIntervalMs(180000));
    ASSERT_EQ(S_OK, server_->SetSecurityEnabled(FALSE));
    // A type value of 3 is refused with E_INVALIDARG and leaves the stored type as it was.
    EXPECT_EQ(E_INVALIDARG, server_->SetStorageType(3));

    // Another object of the same user sees them.
    FileObjectsPtr other = CreateFileObjects();
    DWORD type = 0, interval = 0;
    BOOL replication = FALSE;
    bool security = true;
    char location[260];
    ASSERT_EQ(S_OK, other->GetStorageType(&type));
    EXPECT_EQ(static_cast<DWORD>(kStorageServer), type);
    ASSERT_EQ(S_OK, other->GetLocation(location, 259));
    EXPECT_STREQ("central", location);
    // Four bytes cannot hold "central" plus its NUL, which is eight bytes.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), other->GetLocation(location, 4));
    ASSERT_EQ(S_OK, other->GetReplicationEnabled(&replication));
    EXPECT_EQ(TRUE, replication);
    ASSERT_EQ(S_OK, other->GetUpdateIntervalMs(&interval));
    EXPECT_EQ(180000u, interval);
    ASSERT_EQ(S_OK, other->GetSecurityEnabled(&security));
    EXPECT_FALSE(security);
    // Writes go both ways: the other object's change is seen through server_.
    ASSERT_EQ(S_OK, other->SetSecurityEnabled(TRUE));
    ASSERT_EQ(S_OK, server_->GetSecurityEnabled(&security));
    EXPECT_TRUE(security);

    char user[260];
    // The reported name must equal what GetUserNameA returns; 257 is UNLEN plus one.
    ASSERT_EQ(S_OK, server_->GetWindowsUserName(user, 259));
    char expected[257];
    DWORD size = sizeof expected;
    ASSERT_TRUE(GetUserNameA(expected, &size));
    EXPECT_STREQ(expected, user);
}

TEST_F(ServerTest, InitializeWithoutLocationBindsToTheStoredOne)
{
    ASSERT_EQ(S_OK, server_->SetStorageType(kStorageLocalFolder));
    ASSERT_EQ(S_OK, server_->SetLocation((folder_->path() + "\\").c_str()));
    // A null location with zero length binds to the stored type and location.
    ASSERT_EQ(S_OK, server_->Initialize(nullptr, 0));
    IFileStorage* storage = nullptr;
    ASSERT_EQ(S_OK, server_->GetFileStorage(&storage));
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage->Open("stored.txt", GENERIC_WRITE, &handle));
    ASSERT_EQ(S_OK, storage->Write(handle, "here", 4));
    ASSERT_EQ(S_OK, storage->Close(handle));
    // The write through storage landing in folder_ proves the binding reached the stored folder.
    EXPECT_EQ("here", ReadWholeFile(folder_->file("stored.txt")));

    // A local type with no folder stored falls back to the stand-in's default folder.
    vos_test::TempFolder other("fodefault");
    // With the stored location empty, the next Initialize uses the DefaultFolder setting, and the
    // empty file is created there.
    ASSERT_EQ(S_OK, server_->SetLocation(""));
    SetSettingText("DefaultFolder", other.path());
    ASSERT_EQ(S_OK, server_->Initialize(nullptr, 0));
    ASSERT_EQ(S_OK, server_->GetFileStorage(&storage));
    ASSERT_EQ(S_OK, storage->Open("default.txt", GENERIC_WRITE, &handle));
    ASSERT_EQ(S_OK, storage->Close(handle));
    EXPECT_EQ("", ReadWholeFile(other.file("default.txt")));
    DeleteSetting("DefaultFolder");
}

TEST_F(ServerTest, ServerNamesAreServedFromTheirMappedFolder)
{
    handles::RegKey servers;
    // A Servers subkey maps server names to folders. The name is stored as "CENTRAL" and bound as
    // "central", so the lookup ignores case.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(SettingsKey().handle(), "Servers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              servers.receive(), nullptr));
    const std::string folder = folder_->path();
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(servers.get(), "CENTRAL", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1)));
    servers.reset();

    ASSERT_EQ(S_OK, Bind("WINSERVER:central"));
    EXPECT_EQ(S_OK, server_->TestConnection(TRUE));
    IGroupManager* groups = nullptr;
    ASSERT_EQ(S_OK, server_->GetGroupManager(&groups));
    ASSERT_EQ(S_OK, groups->AddGroup("OnServer"));
    // AddGroup wrote fogroups.dat into the mapped folder.
    EXPECT_NE("<missing>", ReadWholeFile(folder_->file("fogroups.dat")));

    // A name without a folder serves nothing and fails its test.
    ASSERT_EQ(S_OK, Bind("WINSERVER:unknown-server"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BAD_NETPATH), server_->TestConnection(FALSE));
    IFileStorage* storage = nullptr;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BAD_NETPATH), server_->GetFileStorage(&storage));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BAD_NETPATH), server_->GetGroupManager(&groups));
}

TEST_F(ServerTest, ConnectionTestChecksTheFolder)
{
    BindToFolder();
    EXPECT_EQ(S_OK, server_->TestConnection(TRUE));
    EXPECT_EQ(S_OK, server_->TestConnection(FALSE));
    // The location parses, but the folder does not exist, so the check fails at TestConnection.
    ASSERT_EQ(S_OK, Bind(FolderLocation() + "missing\\"));
    EXPECT_TRUE(FAILED(server_->TestConnection(FALSE)));
    // A file where the folder should be.
    WriteWholeFile(folder_->file("plainfile"), "x");
    ASSERT_EQ(S_OK, Bind("FOLDER:" + folder_->file("plainfile") + "\\"));
    EXPECT_TRUE(FAILED(server_->TestConnection(FALSE)));
}

TEST_F(ServerTest, ConnectionTestsOfOneFolderAtTheSameTimeAllSucceed)
{
    // Every console on a location tests it when the network status changes, at once.
    BindToFolder();
    FileObjectsPtr other = CreateFileObjects();
    ASSERT_NE(nullptr, other.get());
    BindToFolder(other.get());
    // Each thread runs 300 tests, alternating full tests (even i) and quick ones (odd i).
    constexpr int kTests = 300;
    std::atomic<int> failures{0};
    std::atomic<HRESULT> firstFailure{S_OK};
    auto test = [&](IFileObjects* server) {
        for (int i = 0; i < kTests; ++i) {
            const HRESULT hr = server->TestConnection(i % 2 == 0);
            // failures++ yields the old count, so only the first failing call stores its code.
            if (FAILED(hr) && failures++ == 0)
                firstFailure = hr;
        }
    };
    std::thread first(test, server_.get());
    std::thread second(test, other.get());
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load()) << "first failure 0x" << std::hex << firstFailure.load();
    WIN32_FIND_DATAA found;
    const handles::FindHandle find(FindFirstFileA(folder_->file("*").c_str(), &found));
    ASSERT_TRUE(find.valid());
    int entries = 0;
    // Only entries other than "." and ".." are counted. The folder must be empty once all tests
    // are done.
    do {
        if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, ".."))
            ++entries;
    } while (FindNextFileA(find.get(), &found));
    EXPECT_EQ(0, entries) << "no probe file stays";
}

TEST_F(ServerTest, ConnectionTestsFailAsOftenAsTheTestSettingSays)
{
    BindToFolder();
    // With the count at 2, the next two tests fail whatever their kind, and the third succeeds.
    SetSettingNumber("FailConnectionTests", 2);
    EXPECT_TRUE(FAILED(server_->TestConnection(TRUE)));
    EXPECT_TRUE(FAILED(server_->TestConnection(FALSE)));
    EXPECT_EQ(S_OK, server_->TestConnection(FALSE));

    // This count applies only to full tests: the quick test succeeds, the next full test fails,
    // and the one after succeeds.
    SetSettingNumber("FailFullConnectionTests", 1);
    EXPECT_EQ(S_OK, server_->TestConnection(FALSE));
    EXPECT_TRUE(FAILED(server_->TestConnection(TRUE)));
    EXPECT_EQ(S_OK, server_->TestConnection(TRUE));
}

// Calls through the raw table of the object: the console and the server agree on
// slots, not on names.
TEST_F(ServerTest, OperationsSitInTheirSlots)
{
    // Setting the type first gives slot 14's getter a known value to return.
    ASSERT_EQ(S_OK, server_->SetStorageType(kStorageServer));
    // The first word of a COM object points at its table. Slots 0 to 2 are IUnknown's, so slot 3
    // is the first method of the interface.
    void** table = *reinterpret_cast<void***>(server_.get());
    using GetNumber = HRESULT(STDMETHODCALLTYPE*)(IFileObjects*, DWORD*);
    using Initialize = HRESULT(STDMETHODCALLTYPE*)(IFileObjects*, const char*, DWORD);
    using GetBool = HRESULT(STDMETHODCALLTYPE*)(IFileObjects*, bool*);
    DWORD type = 0;
    ASSERT_EQ(S_OK, reinterpret_cast<GetNumber>(table[14])(server_.get(), &type));
    EXPECT_EQ(static_cast<DWORD>(kStorageServer), type);
    // Slot 21 is another DWORD getter. Only its success is checked.
    ASSERT_EQ(S_OK, reinterpret_cast<GetNumber>(table[21])(server_.get(), &type));
    const std::string location = FolderLocation();
    ASSERT_EQ(
        S_OK,
        reinterpret_cast<Initialize>(table[3])(server_.get(), location.c_str(), static_cast<DWORD>(location.size())));
    bool security = false;
    // Slot 24 reports security, which is on here.
    ASSERT_EQ(S_OK, reinterpret_cast<GetBool>(table[24])(server_.get(), &security));
    EXPECT_TRUE(security);
    // Slot 4 takes no argument besides the object and returns E_NOTIMPL.
    EXPECT_EQ(E_NOTIMPL, reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(IFileObjects*)>(table[4])(server_.get()));

    IGroupManager* groups = Groups();
    void** groupTable = *reinterpret_cast<void***>(groups);
    using AddGroup = HRESULT(STDMETHODCALLTYPE*)(IGroupManager*, const char*);
    ASSERT_EQ(S_OK, reinterpret_cast<AddGroup>(groupTable[9])(groups, "Slot9"));
    // If slot 24 were an add, "slot9" would clash with "Slot9". It succeeds, and slot 23 then
    // reads "Slot9" as the default, so slot 24 sets the default group.
    ASSERT_EQ(S_OK, reinterpret_cast<AddGroup>(groupTable[24])(groups, "slot9"));
    char name[260];
    using GetDefault = HRESULT(STDMETHODCALLTYPE*)(IGroupManager*, char*, DWORD);
    ASSERT_EQ(S_OK, reinterpret_cast<GetDefault>(groupTable[23])(groups, name, sizeof name));
    EXPECT_STREQ("Slot9", name);

    IFileStorage* storage = Storage();
    void** storageTable = *reinterpret_cast<void***>(storage);
    using Open = HRESULT(STDMETHODCALLTYPE*)(IFileStorage*, const char*, DWORD, HANDLE*);
    using Close = HRESULT(STDMETHODCALLTYPE*)(IFileStorage*, HANDLE);
    using GetSize = HRESULT(STDMETHODCALLTYPE*)(IFileStorage*, const char*, DWORD*);
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, reinterpret_cast<Open>(storageTable[1])(storage, "slots.txt", GENERIC_WRITE, &handle));
    ASSERT_EQ(S_OK, reinterpret_cast<Close>(storageTable[4])(storage, handle));
    // size starts at 9, so reading 0 proves slot 7 wrote the empty file's size.
    DWORD size = 9;
    ASSERT_EQ(S_OK, reinterpret_cast<GetSize>(storageTable[7])(storage, "slots.txt", &size));
    EXPECT_EQ(0u, size);
}

// A listener on 127.0.0.1 (port chosen by the system) that accepts one connection
// within 30 s and hands it to serve on a thread of its own.
class OneConnectionListener {
public:
    explicit OneConnectionListener(std::function<void(SOCKET)> serve)
    {
        EXPECT_TRUE(winsock_.started());
        listener_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // Port 0 lets the system pick a free port, which getsockname reads back. A backlog of 1
        // suits the single client.
        EXPECT_EQ(0, bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address));
        EXPECT_EQ(0, listen(listener_.get(), 1));
        int length = sizeof address;
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread waits up to 30 s for a pending connection. On timeout or error it returns
        // without calling serve, so a test that never connects still ends.
        thread_ = std::thread([this, serve = std::move(serve)] {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_.get(), &readable);
            timeval limit{30, 0};
            // Winsock ignores select's first argument.
            if (select(0, &readable, nullptr, nullptr, &limit) != 1)
                return;
            handles::Socket client(accept(listener_.get(), nullptr, nullptr));
            if (!client)
                return;
            const DWORD timeout = 30000;
            // The 30 s receive timeout keeps serve from blocking forever on a client that stalls.
            setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
            serve(client.get());
        });
    }
    // The thread ends first; then the listener closes, and Winsock after it.
    ~OneConnectionListener() { Join(); }

    unsigned short port() const { return port_; }
    // Waits for the one connection to end.
    void Join()
    {
        // Join may be called twice: after the first join the thread is no longer joinable.
        if (thread_.joinable())
            thread_.join();
    }

private:
    // Declared first, so Winsock starts before the sockets are made and is cleaned up after they
    // close.
    handles::WinsockUse winsock_;
    handles::Socket listener_;
    unsigned short port_ = 0;
    std::thread thread_;
};

// A one-connection runtime service on 127.0.0.1: reads one framed request, answers
// with a framed reply.
class LoopbackService {
public:
    explicit LoopbackService(std::string reply) : reply_(std::move(reply)) {}

    unsigned short port() const { return listener_.port(); }
    // Waits for the service's one exchange to end.
    std::string Received()
    {
        // Joining first makes received_ complete. With no connection this waits out the 30 s
        // select limit.
        listener_.Join();
        return received_;
    }

private:
    void Serve(SOCKET client)
    {
        std::vector<uint8_t> request;
        // The limit of UINT32_MAX accepts a frame of any size. A reply goes out only after a whole
        // frame; otherwise received_ stays empty.
        if (SUCCEEDED(ReceiveFrame(client, request, UINT32_MAX))) {
            received_.assign(request.begin(), request.end());
            SendFrame(client, reinterpret_cast<const uint8_t*>(reply_.data()), static_cast<uint32_t>(reply_.size()));
        }
    }

    std::string reply_;
    std::string received_;
    // Last: its thread uses the members above and ends before they go.
    OneConnectionListener listener_{[this](SOCKET client) { Serve(client); }};
};

TEST_F(ServerTest, InvokeCarriesTheMessageAndItsReply)
{
    // The other 34 bytes are zero, so zero bytes inside a request must also arrive unchanged.
    std::string request(36, '\0');
    request[0] = static_cast<char>(0x96); // 918, little-endian
    request[1] = 0x03;
    std::string reply = "reply bytes";
    // The embedded NUL means a copy cut at the first NUL would fail the compare; answerSize alone
    // gives the length.
    reply.push_back('\0');
    reply += "after a NUL";
    LoopbackService service(reply);
    ASSERT_EQ(S_OK, Bind("WINSERVER:127.0.0.1:" + std::to_string(service.port())));

    BYTE* answer = nullptr;
    DWORD answerSize = 0;
    ASSERT_EQ(S_OK,
              server_->Invoke(reinterpret_cast<const BYTE*>(request.data()), static_cast<DWORD>(request.size()),
                              &answer, &answerSize));
    // Received joins the service's thread, so its copy of the request is final.
    EXPECT_EQ(request, service.Received());
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(reply, std::string(reinterpret_cast<char*>(answer), answerSize));
    EXPECT_EQ(S_OK, server_->FreeReply(answer));
}

TEST_F(ServerTest, InvokeWithAnEmptyReplyStillHandsOutABuffer)
{
    LoopbackService service("");
    ASSERT_EQ(S_OK, Bind("WINSERVER:127.0.0.1:" + std::to_string(service.port())));
    const BYTE request[3] = {1, 2, 3};
    BYTE* answer = nullptr;
    // answerSize starts at 99, so reading 0 proves the call wrote it. answer must still be
    // non-null for zero bytes.
    DWORD answerSize = 99;
    ASSERT_EQ(S_OK, server_->Invoke(request, 3, &answer, &answerSize));
    EXPECT_EQ(std::string("\x01\x02\x03", 3), service.Received());
    EXPECT_EQ(0u, answerSize);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(S_OK, server_->FreeReply(answer));
}

TEST_F(ServerTest, InvokeFailsWhenNobodyListens)
{
    // Take a free port and give it up again: nothing listens there now.
    unsigned short port = 0;
    {
        LoopbackService service("x");
        port = service.port();
        // Let the service finish its one exchange so its thread ends.
        FileObjectsPtr other = CreateFileObjects();
        const std::string location = "WINSERVER:127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(S_OK, other->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
        BYTE* answer = nullptr;
        DWORD size = 0;
        const BYTE byte = 0;
        // This one exchange lets the service's thread end. Leaving the block then closes its
        // listener, freeing the port.
        ASSERT_EQ(S_OK, other->Invoke(&byte, 1, &answer, &size));
        other->FreeReply(answer);
    }
    ASSERT_EQ(S_OK, Bind("WINSERVER:127.0.0.1:" + std::to_string(port)));
    const BYTE request[4] = {1, 2, 3, 4};
    // The values 1 and 5 prove a failed Invoke resets both outputs to null and 0.
    BYTE* answer = reinterpret_cast<BYTE*>(1);
    DWORD answerSize = 5;
    EXPECT_TRUE(FAILED(server_->Invoke(request, 4, &answer, &answerSize)));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(0u, answerSize);
    // A connection test of a WINSERVER address also fails when nothing listens.
    EXPECT_TRUE(FAILED(server_->TestConnection(FALSE)));
}

TEST_F(ServerTest, InvokeNeedsAServerLocation)
{
    BindToFolder();
    const BYTE request[4] = {1, 2, 3, 4};
    BYTE* answer = nullptr;
    DWORD answerSize = 0;
    // A folder binding does not support Invoke.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), server_->Invoke(request, 4, &answer, &answerSize));
    EXPECT_EQ(nullptr, answer);
}

TEST_F(ServerTest, ConnectionTestOfARuntimeServiceAddressConnects)
{
    LoopbackService service("");
    ASSERT_EQ(S_OK, Bind("WINSERVER:127.0.0.1:" + std::to_string(service.port())));
    // The quick test only connects and sends no frame, so the service receives nothing.
    EXPECT_EQ(S_OK, server_->TestConnection(FALSE));
    EXPECT_EQ("", service.Received());
}

// Accepts one connection, reads whatever comes until the peer closes, never answers.
class SilentService {
public:
    unsigned short port() const { return listener_.port(); }

private:
    OneConnectionListener listener_{[](SOCKET client) {
        char buffer[256];
        // This loop ends only when the peer closes or the 30 s receive timeout runs out. It never
        // replies, so the client has to rely on its own reply timeout.
        while (recv(client, buffer, sizeof buffer, 0) > 0) {}
    }};
};

TEST_F(ServerTest, InvokeGivesUpOnAServiceThatNeverAnswers)
{
    SilentService service;
    // With a 200 ms reply timeout, the call fails with WSAETIMEDOUT.
    EXPECT_EQ(HRESULT_FROM_WIN32(WSAETIMEDOUT), InvokeWithReplyTimeout(service.port(), 200));
}

// Reads the request, then answers a reply of 40 bytes one byte at a time, a byte
// every 100 ms: each byte comes well within the reply timeout, the whole reply does
// not. Stops as soon as the client has gone.
class TricklingService {
public:
    unsigned short port() const { return listener_.port(); }
    int BytesSent() const { return sent_; }

private:
    std::atomic<int> sent_{0};
    OneConnectionListener listener_{[this](SOCKET client) {
        char request[8];
        // A single recv of up to 8 bytes takes the start of the request; the rest is not awaited.
        recv(client, request, sizeof request, 0);
        // 44 bytes in all: a four-byte length of 40, then 40 zero bytes.
        const char reply[4 + 40] = {40, 0, 0, 0};
        // A manual-reset event that is never signalled, so each wait is a plain 100 ms pause.
        const handles::KernelHandle pace(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        for (const char& byte : reply) {
            // send fails once the client has closed, which ends the loop early.
            if (send(client, &byte, 1, 0) != 1)
                break;
            ++sent_;
            WaitForSingleObject(pace.get(), 100);
        }
    }};
};

TEST_F(ServerTest, InvokeGivesUpOnAReplyThatTricklesPastTheReplyTimeout)
{
    TricklingService service;
    // 44 bytes at 100 ms each take about 4.4 s. A 1000 ms timeout cuts the reply off after about
    // ten bytes.
    EXPECT_EQ(HRESULT_FROM_WIN32(WSAETIMEDOUT), InvokeWithReplyTimeout(service.port(), 1000));
    // The service was still sending when the call gave up.
    EXPECT_LT(service.BytesSent(), 44);
}

TEST(InvokeTimeouts, AReplyTimeoutOfZeroIsTheDefaultNeverForever)
{
    // 0 maps to the default. Any other value is used as given, 1 ms included.
    EXPECT_EQ(fileobjects::kDefaultReplyTimeoutMs, fileobjects::EffectiveReplyTimeoutMs(0));
    EXPECT_EQ(1u, fileobjects::EffectiveReplyTimeoutMs(1));
    EXPECT_EQ(45000u, fileobjects::EffectiveReplyTimeoutMs(45000));
}

TEST(FileObjectsRegistration, ClassIsRegisteredApartmentThreadedUnderTheClassesRoot)
{
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{D0D66B22-6847-4832-9951-336C300CFB9B}\\InprocServer32", 0,
                            KEY_READ, key.receive()));
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key.get(), "ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_STREQ("Apartment", value);
    size = sizeof value;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    key.reset();
    const std::string path = value;
    EXPECT_EQ("fileobjects.dll", path.substr(path.find_last_of('\\') + 1));
}

TEST(FileObjectsRegistration, DllStaysLoadedWhileObjectsLive)
{
    FileObjectsPtr server = CreateFileObjects();
    // The module is found by name because creating the object loaded the DLL into this process.
    HMODULE module = GetModuleHandleA("fileobjects.dll");
    ASSERT_NE(nullptr, module);
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    auto canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(nullptr, canUnload);
    // DllCanUnloadNow answers S_FALSE while an object lives and S_OK once it is released.
    EXPECT_EQ(S_FALSE, canUnload());
    server.reset();
    EXPECT_EQ(S_OK, canUnload());
}

} // namespace
