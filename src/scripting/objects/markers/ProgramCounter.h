#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <mutex>

// The current-line arrow of a debug session that scripts drive: one
// program-counter line marker that the script places in the file of an
// editor, moves, asks the line of (the marker follows edits of the file) and
// removes. The object's last release removes its marker. Any thread: one lock
// guards the fields, and the marker requests go to the main window.
class CXProgramCounter final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXProgramCounter;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXProgramCounter; }
    const platform::MemberTable& DispatchMembers() const override;

    CXProgramCounter() = default;
    ~CXProgramCounter() override;

    QString GetType() const;
    QString GetPath() const;
    // The marker's present line; -1 before the first move, after a removal
    // or when the marker is gone.
    std::int32_t GetLineIndex() const;
    // The editor of the marked file, which opens when needed; empty when
    // there is no marked file or it does not exist.
    platform::Variant GetEditor() const;
    void Remove();
    // Places the marker on the line of the editor's file and shows that
    // line; false when the editor has no file, the marker is already there,
    // or the file refused the marker (then the object forgets the file).
    bool MoveTo(platform::Variant editor, std::int32_t lineIndex);

private:
    mutable std::mutex m_mutex;
    QString m_path; // guarded by m_mutex; empty while there is no marker
    QString m_name; // guarded by m_mutex; empty until the first move and after a removal
};
