#include "ui/ModalWindow.h"

#include <atomic>

namespace ui {

namespace {

// Modal windows run on the window's own thread, but a question may be asked from
// a message that another thread sent.
std::atomic<int> g_depth{0};

} // namespace

ModalWindow::ModalWindow()
{
    ++g_depth;
}

ModalWindow::~ModalWindow()
{
    --g_depth;
}

int ModalWindow::depth()
{
    return g_depth.load();
}

} // namespace ui
