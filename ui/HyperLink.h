// A link over a static control that someone else made (a dialog's control): underlined
// text in the link colour, the hand cursor, and a click opens the link's target.
#pragma once

#include "handles/GdiHandles.h"
#include "ui/WindowImpl.h"

#include <string>

namespace ui {

class HyperLink : public WindowImpl {
public:
    ~HyperLink() override;

    // Hooks the control; target empty = the control's own text.
    bool attach(HWND control, const std::string& target = std::string());
    const std::string& target() const { return m_target; }
    // What a click does; ShellExecute "open" of the target by default. True = opened.
    virtual bool navigate();

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void paint(HDC dc);

    std::string m_target;
    handles::Font m_font;
};

} // namespace ui
