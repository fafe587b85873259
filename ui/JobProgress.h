// What a long job on the main thread sees of its progress window: a text, a step,
// and whether Cancel was pressed. Each call lets the thread's pending messages
// through, so a click on Cancel arrives then, and so may anything else done to the
// windows meanwhile: the job checks what it relies on after each step.
#pragma once

namespace ui {

class JobProgress {
public:
    virtual ~JobProgress() = default;
    virtual void SetText(const char* text) = 0;
    virtual void Step() = 0;
    virtual bool IsCancelled() const = 0;
};

} // namespace ui
