// The sample snap-in's side-bar band: a small settings page with this group's
// greeting and the note for all groups. Edits mark the settings modified; the
// console saves them through the snap-in.
#pragma once

#include <windows.h>

#include <string>

#include "suite/sample_snapin/SampleSettings.h"

namespace sample {

inline constexpr char kBandClassName[] = "KRC_SampleBand";
// Control ids of the two edit fields.
inline constexpr int kGreetingEditId = 1001;
inline constexpr int kNoteEditId = 1002;

class Band {
public:
    Band() = default;
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    // A child window of parent (the side bar); null when it cannot be made. The
    // instance's configuration is read at every edit.
    HWND Create(HINSTANCE module, HWND parent, const std::string& instance);
    void Destroy();
    HWND Window() const { return m_window; }

    // Shows the settings without counting that as an edit.
    void Show(const Settings& settings);
    // The settings as they stand in the fields; unchanged without a window.
    void Read(Settings& settings) const;

    // Set by edits in the fields.
    bool Edited() const { return m_edited; }
    void ClearEdited() { m_edited = false; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Layout(HINSTANCE module);

    std::string m_instance;
    HWND m_window = nullptr;
    HWND m_greeting = nullptr;
    HWND m_note = nullptr;
    bool m_showing = false;
    bool m_edited = false;
};

} // namespace sample
