#include "ui/ResourceModule.h"

#include <atomic>

namespace ui {
namespace {

// Set once at start-up by the main thread, read by every thread that loads a text.
std::atomic<HINSTANCE> g_resourceModule{nullptr};

} // namespace

HINSTANCE resourceModule()
{
    HINSTANCE module = g_resourceModule.load();
    return module != nullptr ? module : GetModuleHandleA(nullptr);
}

void setResourceModule(HINSTANCE module)
{
    g_resourceModule.store(module);
}

std::string loadString(HINSTANCE module, UINT id)
{
    // Strings of the table are at most 4,096 characters by the resource format.
    char buffer[4097] = "";
    int length = LoadStringA(module, id, buffer, static_cast<int>(sizeof(buffer)));
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

} // namespace ui
