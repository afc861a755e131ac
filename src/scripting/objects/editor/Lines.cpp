/*
 * Carries out outline commands from scripts as small undo records and answers questions about the
 * fold tree. A member that changes something converts any arguments and calls Apply, which runs a
 * new record on the editor's view and then adds it to the pending group; Update swaps that group
 * for a fresh one and pushes the collected one to the view's history. The reading members go
 * through Query, which builds a request object on the view and returns its number. Both paths
 * start from a copy of the editor reference taken under the lock, and the lock is not held while
 * the view works.
 */
#include "scripting/objects/editor/Lines.h"

#include "base/IdeMessages.h"
#include "base/ScriptArguments.h"
#include "documents/SourceDoc.h"
#include "documents/UndoRecord.h"
#include "editor/EditScope.h"
#include "editor/EditorRequests.h"
#include "editor/OutlineUndo.h"
#include "editor/SourceEdit.h"
#include "editor/ViewUndo.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/ScriptEditUndo.h"
#include "text/LineFoldStream.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXLines::classCXLines { "CXLines", 0, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXLines> };
// Must stay below the class object: statics of one file are initialized in the order they stand,
// and the registration is given that class.
static const RegisterRuntimeClass registerLines(CXLines::classCXLines);

namespace {

// Makes line `first` the fold parent of the lines after it up to `last`.
class CXDemoteUndo final : public COutlineUndo {
public:
    CXDemoteUndo(int first, int last, bool expand)
        : COutlineUndo(u"XDemote"_s)
        , m_first(first)
        , m_last(last)
        , m_expand(expand)
    {
    }
    bool Do(CTextModel& model) override
    {
        // A fold is asked for only when at least two lines follow the first: 10 to 12 asks for
        // one, 10 to 11 does nothing. Do reports success either way, and the null m_shape tells
        // Undo that there is nothing to restore.
        if (m_last - m_first <= 1)
            return true;
        m_shape = model.CreateFold(m_first, m_last, !m_expand);
        return true;
    }
    void Undo(CTextModel& model) override
    {
        if (m_shape)
            RestoreShape(model, m_first, m_last, *m_shape);
    }

private:
    int m_first;
    int m_last;
    bool m_expand;
    std::unique_ptr<CLineFoldStream> m_shape; // the lines' shape before; none when the view refused
};

// Removes the fold of a line; its children become following siblings. The
// shape of the line and everything under it is kept, so that undo gives back
// the fold exactly as it was, collapsed or not.
class CXPromoteUndo final : public COutlineUndo {
public:
    explicit CXPromoteUndo(int line)
        : COutlineUndo(u"XPromote"_s)
        , m_line(line)
    {
    }
    bool Do(CTextModel& model) override
    {
        // Cleared first, so that a run that finds no fold leaves no shape from an earlier run for
        // Undo to restore.
        m_shape.reset();
        const CTextLine* line = model.GetLine(m_line);
        if (!line || !line->HasChildren())
            return true;
        m_last = line->LastDescendant()->LineNumber();
        m_shape = std::make_unique<CLineFoldStream>();
        model.GetFoldShape(m_line, m_last, *m_shape);
        model.RemoveFold(m_line);
        return true;
    }
    void Undo(CTextModel& model) override
    {
        if (m_shape)
            RestoreShape(model, m_line, m_last, *m_shape);
    }

private:
    int m_line;
    // Meaningful only while m_shape is set.
    int m_last = 0;
    std::unique_ptr<CLineFoldStream> m_shape;
};

// Folds (or unfolds) a line; undo reverses only a change that happened.
class CXFoldUndo final : public COutlineUndo {
public:
    CXFoldUndo(int line, bool fold)
        : COutlineUndo(fold ? u"XFold"_s : u"XUnfold"_s)
        , m_line(line)
        , m_fold(fold)
    {
    }
    bool Do(CTextModel& model) override
    {
        // Folding a line that is folded already leaves m_changed false, so Undo does not unfold
        // it.
        m_changed = SetLineFolded(model, m_line, m_fold);
        return true;
    }
    void Undo(CTextModel& model) override
    {
        if (m_changed)
            SetLineFolded(model, m_line, !m_fold);
    }

private:
    int m_line;
    bool m_fold;
    bool m_changed = false;
};

// Both constructors and Update put a new group in place, so Apply can append to m_group without a
// null check.
std::unique_ptr<CUndoGroup> NewScriptGroup()
{
    return std::make_unique<CUndoGroup>(u"Script"_s);
}

} // namespace

CXLines::CXLines()
    : m_group(NewScriptGroup())
{
}

CXLines::CXLines(DispatchRef<CXEditor> editor)
    : m_editor(std::move(editor))
    , m_group(NewScriptGroup())
{
}

// Defaulted here because the header only declares CUndoGroup, and unique_ptr needs the complete
// type to delete it.
CXLines::~CXLines() = default;

const MemberTable& CXLines::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXLines::DemoteLines>(u"demoteLines"), // 1
        Method<&CXLines::PromoteAllLines>(u"promoteAllLines"), // 2
        Method<&CXLines::PromoteLines>(u"promoteLines"), // 3
        Method<&CXLines::FoldLine>(u"foldLine"), // 4
        Method<&CXLines::UnfoldLine>(u"unfoldLine"), // 5
        Method<&CXLines::PrepareToUpdate>(u"prepareToUpdate"), // 6
        Method<&CXLines::GetParentLineIndex>(u"getParentLineIndex"), // 7
        Method<&CXLines::GetFirstChildLineIndex>(u"getFirstChildLineIndex"), // 8
        Method<&CXLines::GetLastSiblingLineIndex>(u"getLastSiblingLineIndex"), // 9
        Method<&CXLines::GetNextSiblingLineIndex>(u"getNextSiblingLineIndex"), // 10
        Method<&CXLines::ChildrenVisible>(u"childrenVisible"), // 11
        Method<&CXLines::IsVisible>(u"isVisible"), // 12
        Method<&CXLines::Update>(u"update"), // 13
        Method<&CXLines::DebugCheck>(u"debugCheck"), // 14
        Method<&CXLines::ReleaseEditor>(u"ReleaseEditor"), // 15
        Method<&CXLines::AnyChildLines>(u"anyChildLines"), // 16
    };
    return table;
}

// Returns a counted copy, so the caller can go on using the editor without the lock even if
// ReleaseEditor clears the member meanwhile.
DispatchRef<CXEditor> CXLines::Editor() const
{
    std::lock_guard lock(m_mutex);
    return m_editor;
}

// The record is captured by reference and joins the group only after RunOnView reports success.
// DoRecord's own result is not looked at, so a record that found nothing to do is kept too; the
// records above therefore remember whether they changed anything.
template <class Record, class... Args> void CXLines::Apply(Args... args)
{
    const DispatchRef<CXEditor> editor = Editor();
    if (!editor)
        return;
    auto record = std::make_unique<Record>(args...);
    if (!editor->RunOnView([&](CSourceEdit& view) { DoRecord(view, *record); }))
        return;
    std::lock_guard lock(m_mutex);
    m_group->Append(std::move(record));
}

void CXLines::DemoteLines(Variant first, Variant last, Variant collapse)
{
    if (!Editor())
        return;
    const int firstLine = RequireIntParameter(u"Lines.demoteLines"_s, u"1"_s, first);
    const int lastLine = RequireIntParameter(u"Lines.demoteLines"_s, u"2"_s, last);
    // The flag is turned round twice: collapse true gives expand false here, and the record then
    // passes true to CreateFold.
    Apply<CXDemoteUndo>(firstLine, lastLine, !VariantToBool(collapse, false));
}

void CXLines::PromoteAllLines()
{
    Apply<CXPromoteAllUndo>();
}

void CXLines::PromoteLines(Variant line, Variant)
{
    if (Editor())
        Apply<CXPromoteUndo>(RequireIntParameter(u"Lines.promoteLines"_s, u"1"_s, line));
}

bool CXLines::FoldLine(Variant line, Variant)
{
    // The editor is tested before the argument is converted, so an unbound object ignores even a
    // wrong argument.
    if (Editor())
        Apply<CXFoldUndo>(RequireIntParameter(u"Lines.foldLine"_s, u"1"_s, line), true);
    // False whether or not the line was folded, so a script cannot read success from it.
    return false;
}

bool CXLines::UnfoldLine(Variant line, Variant)
{
    if (Editor())
        Apply<CXFoldUndo>(RequireIntParameter(u"Lines.unfoldLine"_s, u"1"_s, line), false);
    return false;
}

// The request runs on the view, and its captures must stay valid until OnView returns. For the
// index members a missing editor gives -1, while a view without a document gives 0.
std::int32_t CXLines::Query(const std::function<int(CEditorRequests&)>& request, std::int32_t unbound) const
{
    const DispatchRef<CXEditor> editor = Editor();
    if (!editor)
        return unbound;
    return editor->OnView(unbound, [&](CSourceEdit& view) {
        if (!view.Document())
            return 0;
        CEditorRequests requests(view);
        return request(requests);
    });
}

std::int32_t CXLines::GetParentLineIndex(std::int32_t line) const
{
    return Query([line](CEditorRequests& r) { return r.ParentLine(line); }, -1);
}

std::int32_t CXLines::GetFirstChildLineIndex(std::int32_t line) const
{
    return Query([line](CEditorRequests& r) { return r.FirstChildLine(line); }, -1);
}

std::int32_t CXLines::GetLastSiblingLineIndex(std::int32_t line) const
{
    // Asks for the sibling before the line, not for the final one at its level.
    return Query([line](CEditorRequests& r) { return r.PreviousSiblingLine(line); }, -1);
}

std::int32_t CXLines::GetNextSiblingLineIndex(std::int32_t line) const
{
    return Query([line](CEditorRequests& r) { return r.NextSiblingLine(line); }, -1);
}

bool CXLines::ChildrenVisible(std::int32_t line) const
{
    return Query([line](CEditorRequests& r) { return r.AreChildrenVisible(line) ? 1 : 0; }, 0) != 0;
}

bool CXLines::IsVisible(std::int32_t line) const
{
    return Query([line](CEditorRequests& r) { return r.IsLineVisible(line) ? 1 : 0; }, 0) != 0;
}

bool CXLines::AnyChildLines() const
{
    return Query([](CEditorRequests& r) { return r.HasFolds() ? 1 : 0; }, 0) != 0;
}

void CXLines::DebugCheck()
{
    // Query serves only as the way to the view here; the 0 is a dummy answer that nobody reads.
    Query(
        [](CEditorRequests& r) {
            r.CheckLineIndex();
            return 0;
        },
        0);
}

void CXLines::Update(Variant groupName)
{
    const DispatchRef<CXEditor> editor = Editor();
    if (!editor)
        return;
    const QString name = VariantToText(QString(), groupName);
    std::unique_ptr<CUndoGroup> group;
    {
        // Test and swap happen under one lock, so a record appended by another thread lands either
        // in this group or in the next. An empty group is left in place and adds no step to the
        // history.
        std::lock_guard lock(m_mutex);
        if (m_group->Records().empty())
            return;
        group = std::exchange(m_group, NewScriptGroup());
    }
    if (!name.isEmpty())
        group->SetName(name);
    editor->RunOnView([&](CSourceEdit& view) { PushScriptUndo(view, std::move(group)); });
}

std::int32_t CXLines::ReleaseEditor(QString path)
{
    // Declared before the lock so that it is destroyed after it: the reference to the editor is
    // dropped once m_mutex is free, and whatever that release sets off does not run under the
    // lock.
    DispatchRef<CXEditor> released;
    std::lock_guard lock(m_mutex);
    released = std::exchange(m_editor, nullptr);
    m_path = std::move(path);
    return 0;
}
