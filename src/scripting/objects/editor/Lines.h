#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CEditorRequests;

class CUndoGroup;
class CXEditor;

// The outline (code folding) of an editor's lines for scripts: it makes lines
// the fold children of a line before them, removes folds, folds and unfolds
// lines, and reads the fold tree. It works on the window of the editor object
// that made it, and answers as an unbound object once that window is gone.
// Every change is an undo record applied at once and collected in the
// object's own group ("Script"); `update` hands the group to the view's undo
// history, so that a whole outline operation undoes in one step. Changes
// made without `update` stay but cannot be undone. Any thread; the pending
// group is guarded by a lock and its records run on the user-interface thread.
class CXLines final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXLines;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXLines; }
    const platform::MemberTable& DispatchMembers() const override;

    CXLines();
    explicit CXLines(platform::DispatchRef<CXEditor> editor);
    ~CXLines() override;

    // Script members.
    void DemoteLines(platform::Variant first, platform::Variant last, platform::Variant collapse);
    void PromoteAllLines();
    void PromoteLines(platform::Variant line, platform::Variant);
    bool FoldLine(platform::Variant line, platform::Variant);
    bool UnfoldLine(platform::Variant line, platform::Variant);
    void PrepareToUpdate() { }
    std::int32_t GetParentLineIndex(std::int32_t line) const;
    std::int32_t GetFirstChildLineIndex(std::int32_t line) const;
    std::int32_t GetLastSiblingLineIndex(std::int32_t line) const;
    std::int32_t GetNextSiblingLineIndex(std::int32_t line) const;
    bool ChildrenVisible(std::int32_t line) const;
    bool IsVisible(std::int32_t line) const;
    void Update(platform::Variant groupName);
    void DebugCheck();
    std::int32_t ReleaseEditor(QString path);
    bool AnyChildLines() const;

private:
    // The answer of one of the editor's requests on the fold tree; `unbound`
    // without an editor, 0 without a document.
    std::int32_t Query(const std::function<int(CEditorRequests&)>& request, std::int32_t unbound) const;
    // Applies a new record and keeps it in the pending group.
    template <class Record, class... Args> void Apply(Args... args);
    platform::DispatchRef<CXEditor> Editor() const;

    mutable std::mutex m_mutex;
    platform::DispatchRef<CXEditor> m_editor; // guarded by m_mutex; null once released
    QString m_path; // guarded by m_mutex
    std::unique_ptr<CUndoGroup> m_group; // guarded by m_mutex; the records since the last update
};
