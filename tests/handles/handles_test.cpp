// Winsock before windows.h, which the other owners bring in.
#include "handles/Socket.h"

#include "handles/ComPtr.h"
#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// Not copyable: a copy would close one handle twice. Movable: the handle changes owner.
template <class T>
constexpr bool kMoveOnly = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T> &&
    std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>;
// Checked at compile time: each listed owner must refuse copies and move without throwing.
static_assert(kMoveOnly<handles::KernelHandle>);
static_assert(kMoveOnly<handles::FileHandle>);
static_assert(kMoveOnly<handles::FindHandle>);
static_assert(kMoveOnly<handles::RegKey>);
static_assert(kMoveOnly<handles::ServiceHandle>);
static_assert(kMoveOnly<handles::Socket>);
static_assert(kMoveOnly<handles::Hook>);
static_assert(kMoveOnly<handles::Module>);
static_assert(kMoveOnly<handles::LocalMemory>);
static_assert(kMoveOnly<handles::ChangeNotification>);
static_assert(kMoveOnly<handles::MappedView>);
static_assert(kMoveOnly<handles::Font>);
static_assert(kMoveOnly<handles::ImageList>);
static_assert(kMoveOnly<handles::Menu>);
static_assert(kMoveOnly<handles::Icon>);
static_assert(kMoveOnly<handles::MemoryDC>);
static_assert(kMoveOnly<handles::ComPtr<IUnknown>>);
// WindowDC and ComApartment are only required to be non-copyable; whether they can be moved is not
// checked.
static_assert(!std::is_copy_constructible_v<handles::WindowDC> && !std::is_copy_assignable_v<handles::WindowDC>);
static_assert(!std::is_copy_constructible_v<handles::ComApartment> &&
              !std::is_copy_assignable_v<handles::ComApartment>);

// A handle kind whose close writes down what it closed, so a test sees each close.
std::vector<int> g_closed;
// Traits in the shape Owned expects: a handle type, an empty value, and a close. Because empty()
// is 0, tests use nonzero handles so that each close can be observed.
struct CountingTraits {
    using Handle = int;
    static Handle empty() { return 0; }
    static void close(Handle handle) { g_closed.push_back(handle); }
};
using Counted = handles::Owned<CountingTraits>;

class OwnedTest : public ::testing::Test {
protected:
    // g_closed is shared by every test in the suite; clearing it here keeps one test's closes out
    // of the next test's expectations.
    void SetUp() override { g_closed.clear(); }
};

TEST_F(OwnedTest, ClosesItsHandleOnceWhenItGoes)
{
    {
        Counted owner(7);
        EXPECT_TRUE(owner.valid());
        EXPECT_EQ(owner.get(), 7);
    }
    // Exactly one close, of 7, when the owner leaves scope.
    EXPECT_EQ(g_closed, std::vector<int>{7});
}

TEST_F(OwnedTest, EmptyOwnerClosesNothing)
{
    {
        Counted owner;
        // A default owner holds empty() and converts to false, so its destructor closes nothing.
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(g_closed.empty());
}

TEST_F(OwnedTest, MoveHandsTheHandleOnAndClosesItOnce)
{
    {
        Counted first(3);
        Counted second(std::move(first));
        // The moved-from owner is empty, so its destruction adds nothing, and 3 is closed once, by
        // second.
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), 3);
        EXPECT_TRUE(g_closed.empty());
    }
    EXPECT_EQ(g_closed, std::vector<int>{3});
}

TEST_F(OwnedTest, MoveAssignmentClosesWhatTheTargetHeld)
{
    {
        Counted target(1);
        Counted source(2);
        target = std::move(source);
        // The target's old handle 1 is closed at the assignment, not at scope end. Handle 2 closes
        // later with the target, giving {1, 2}; the emptied source closes nothing.
        EXPECT_EQ(g_closed, std::vector<int>{1});
        EXPECT_EQ(target.get(), 2);
        EXPECT_FALSE(source.valid());
    }
    EXPECT_EQ(g_closed, (std::vector<int>{1, 2}));
}

TEST_F(OwnedTest, SelfMoveKeepsTheHandle)
{
    {
        Counted owner(5);
        Counted& same = owner;
        // Moving through a reference to itself must neither close nor drop the handle, so 5 is
        // closed once, at scope end.
        owner = std::move(same);
        EXPECT_EQ(owner.get(), 5);
        EXPECT_TRUE(g_closed.empty());
    }
    EXPECT_EQ(g_closed, std::vector<int>{5});
}

TEST_F(OwnedTest, ResetClosesTheOldHandleAndKeepsTheNew)
{
    {
        Counted owner(4);
        // Reset closes 4 immediately and then holds 9, which closes at scope end.
        owner.reset(9);
        EXPECT_EQ(g_closed, std::vector<int>{4});
        EXPECT_EQ(owner.get(), 9);
    }
    EXPECT_EQ(g_closed, (std::vector<int>{4, 9}));
}

TEST_F(OwnedTest, ReleaseGivesTheHandleUpUnclosed)
{
    {
        Counted owner(6);
        // Release hands back 6 and empties the owner; the caller now owns it, so nothing is ever
        // closed here.
        EXPECT_EQ(owner.release(), 6);
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_TRUE(g_closed.empty());
}

TEST_F(OwnedTest, ReceiveClosesWhatWasHeldBeforeTheCallFillsIt)
{
    {
        // receive() first closes the held 8 and then returns a pointer for an out-parameter style
        // call to fill, as the next line does with 11.
        Counted owner(8);
        *owner.receive() = 11;
        EXPECT_EQ(g_closed, std::vector<int>{8});
        EXPECT_EQ(owner.get(), 11);
    }
    EXPECT_EQ(g_closed, (std::vector<int>{8, 11}));
}

// GetHandleInformation succeeds only on a handle open in this process, so the tests use it to see
// whether a close happened.
bool isOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(KernelHandleTest, ClosesARealEventWhenItGoes)
{
    HANDLE raw = nullptr;
    {
        // The raw value is kept outside the scope so it can be probed after the owner is gone.
        handles::KernelHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        raw = event.get();
        ASSERT_NE(raw, nullptr);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));
}

TEST(KernelHandleTest, MovedEventStaysOpenUntilItsLastOwnerGoes)
{
    HANDLE raw = nullptr;
    {
        handles::KernelHandle kept;
        {
            handles::KernelHandle made(CreateEventA(nullptr, TRUE, FALSE, nullptr));
            raw = made.get();
            // Move assignment into an empty owner. The end of made's scope must then leave the
            // event open.
            kept = std::move(made);
        }
        EXPECT_TRUE(isOpen(raw));
        EXPECT_EQ(kept.get(), raw);
    }
    EXPECT_FALSE(isOpen(raw));
}

TEST(FileHandleTest, FailedOpenIsEmpty)
{
    // CreateFileA returns INVALID_HANDLE_VALUE on failure rather than null, and FileHandle must
    // still report that as empty.
    handles::FileHandle file(
        CreateFileA("Z:\\no such folder\\no such file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file.valid());
}

TEST(ChangeNotificationTest, EndsItsFolderWatchWhenItGoesAndAFailedWatchIsEmpty)
{
    char temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    HANDLE raw = nullptr;
    {
        // Watches file-name changes in the temp folder, not its subfolders. A failed
        // FindFirstChangeNotificationA also returns INVALID_HANDLE_VALUE.
        handles::ChangeNotification watch(FindFirstChangeNotificationA(temp, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
        ASSERT_TRUE(watch);
        raw = watch.get();
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));
    handles::ChangeNotification failed(
        FindFirstChangeNotificationA("Z:\\no such folder", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
    EXPECT_FALSE(failed.valid());
}

TEST(MappedViewTest, UnmapsItsViewWhenItGoes)
{
    // A 4096-byte mapping backed by the paging file; it outlives the view, so only unmapping can
    // free the address range.
    handles::KernelHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    ASSERT_TRUE(mapping);
    void* address = nullptr;
    {
        handles::MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 4096));
        ASSERT_TRUE(view);
        address = view.get();
        // Writing through the view shows it really is mapped and writable.
        static_cast<char*>(address)[0] = 'x';
    }
    MEMORY_BASIC_INFORMATION region{};
    ASSERT_NE(VirtualQuery(address, &region, sizeof region), 0u);
    // VirtualQuery still succeeds on an unmapped address and reports its state as MEM_FREE.
    EXPECT_EQ(region.State, static_cast<DWORD>(MEM_FREE));
}

TEST(RegKeyTest, ClosesTheKeyItReceived)
{
    HKEY raw = nullptr;
    {
        handles::RegKey key;
        // receive() supplies the HKEY* out parameter that RegOpenKeyExA fills.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, key.receive()), ERROR_SUCCESS);
        raw = key.get();
        EXPECT_EQ(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    // Once the owner is gone, a query on the old key value is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}

TEST(SocketTest, ClosesItsSocketWhenItGoes)
{
    // Declared before the socket, so Winsock stays started for every call in the test, including
    // the probe after the socket closes.
    const handles::WinsockUse winsock;
    ASSERT_TRUE(winsock.started());
    SOCKET raw = INVALID_SOCKET;
    int type = 0;
    int size = sizeof type;
    {
        handles::Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        ASSERT_TRUE(socket.valid());
        raw = socket.get();
        // SO_TYPE reading back SOCK_STREAM shows the socket is open and is the one created.
        EXPECT_EQ(0, getsockopt(raw, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size));
        EXPECT_EQ(SOCK_STREAM, type);
    }
    // After the close, Winsock no longer recognises the value and reports WSAENOTSOCK.
    EXPECT_EQ(SOCKET_ERROR, getsockopt(raw, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size));
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
}

TEST(SocketTest, FailedSocketIsEmpty)
{
    EXPECT_FALSE(handles::Socket(INVALID_SOCKET).valid());
}

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(HookTest, UnhooksWhenItGoes)
{
    HHOOK raw = nullptr;
    {
        // A WH_GETMESSAGE hook on this thread only; the module argument is null because the hook
        // procedure runs in this thread.
        handles::Hook hook(SetWindowsHookExA(WH_GETMESSAGE, &PassOn, nullptr, GetCurrentThreadId()));
        ASSERT_TRUE(hook.valid());
        raw = hook.get();
    }
    // Unhooked already: a second unhook is refused.
    EXPECT_FALSE(UnhookWindowsHookEx(raw));
}

// A COM object that counts its references, so a test sees each Release.
class CountedObject : public IUnknown {
public:
    // Starts at 1 for the reference the test hands to ComPtr.
    LONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Release only decrements and never deletes, because the objects live on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST(ComPtrTest, ReleasesItsReferenceOnce)
{
    CountedObject object;
    {
        // Taking a raw pointer adopts the existing reference without AddRef, so the count stays 1.
        handles::ComPtr<IUnknown> owner(&object);
        handles::ComPtr<IUnknown> moved(std::move(owner));
        EXPECT_EQ(owner.get(), nullptr);
        EXPECT_EQ(moved.get(), &object);
        // The move transfers the reference without an AddRef.
        EXPECT_EQ(object.references, 1);
    }
    // Only moved releases; the emptied owner releases nothing, so the count goes from 1 to 0.
    EXPECT_EQ(object.references, 0);
}

TEST(ComPtrTest, ReceiveReleasesWhatWasHeldFirst)
{
    CountedObject first;
    CountedObject second;
    {
        // receive() releases first before the slot is filled, dropping first's count from 1 to 0.
        handles::ComPtr<IUnknown> owner(&first);
        *owner.receive() = &second;
        EXPECT_EQ(first.references, 0);
        EXPECT_EQ(second.references, 1);
        // release() returns the pointer without calling Release, so second stays at 1 after the
        // scope ends.
        EXPECT_EQ(owner.release(), &second);
    }
    EXPECT_EQ(second.references, 1);
}

} // namespace
