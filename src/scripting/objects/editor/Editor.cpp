/*
 * Ties a script's editor object to a live CSourceEdit and keeps the object usable once that view
 * is gone. m_mutex guards m_view and m_path. Any thread may test the binding, but work on the
 * bound view goes to the user-interface thread through RunOnView. AttachView makes the link on
 * both sides, ReleaseEditor drops it and leaves a path behind, and FinalRelease undoes it before
 * the object is freed. The free functions at the end go the other way, from a view pointer to its
 * editor object.
 */
#include "scripting/objects/editor/Editor.h"

#include "base/ScriptArguments.h"
#include "documents/EditorsView.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "editor/ViewState.h"
#include "platform/Archive.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/Range.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXEditor::classCXEditor { "CXEditor", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXEditor> };
static const RegisterRuntimeClass registerEditor(CXEditor::classCXEditor);

namespace {

// The pointer may belong to a view that is gone, so it is only compared and never dereferenced.
// Each live editor is cast to Base first, because a base part can lie at another address than the
// whole object. Null means the view is gone or is not a source editor.
template <class Base> CSourceEdit* FindLiveEditor(const Base* view)
{
    if (!view)
        return nullptr;
    const auto& editors = CSourceEdit::AllViews();
    const auto found = std::find_if(editors.begin(), editors.end(),
        [view](const CSourceEdit* each) { return static_cast<const Base*>(each) == view; });
    return found == editors.end() ? nullptr : *found;
}

// The archive form of a window state: sixteen 32-bit values.
constexpr int WindowStateValues = 16;

} // namespace

const MemberTable& CXEditor::DispatchMembers() const
{
    // The numbers of the first 85 entries follow their place, so a new entry in the middle would
    // shift those after it; from 86 on each entry states its own. FindMatchingDelimiter is listed
    // under two spellings, at 44 and 67, and scripts can use either.
    static const MemberTable table {
        ReadOnlyProperty<&CXEditor::GetPath>(u"path"), // 1
        ReadOnlyProperty<&CXEditor::GetLastModified>(u"lastModified"), // 2
        ReadOnlyProperty<&CXEditor::GetName>(u"name"), // 3
        ReadOnlyProperty<&CXEditor::GetType>(u"type"), // 4
        ReadOnlyProperty<&CXEditor::GetVisible>(u"visible"), // 5
        Property<&CXEditor::GetOSFileType, &CXEditor::SetOSFileType>(u"OSFileType"), // 6
        ReadOnlyProperty<&CXEditor::GetIsReadOnly>(u"isReadOnly"), // 7
        Property<&CXEditor::GetTabWidth, &CXEditor::SetTabWidth>(u"tabWidth"), // 8
        ReadOnlyProperty<&CXEditor::GetOldPath>(u"oldPath"), // 9
        Property<&CXEditor::GetIndentWidth, &CXEditor::SetIndentWidth>(u"indentWidth"), // 10
        Property<&CXEditor::GetModified, &CXEditor::SetModified>(u"modified"), // 11
        Method<&CXEditor::GetLineCount>(u"getLineCount"), // 12
        Method<&CXEditor::GetSelection>(u"getSelection"), // 13
        Method<&CXEditor::FindNext>(u"findNext"), // 14
        Method<&CXEditor::Close>(u"close"), // 15
        Method<&CXEditor::GetRelativePath>(u"getRelativePath"), // 16
        Method<&CXEditor::GetIndentLevel>(u"getIndentLevel"), // 17
        Method<&CXEditor::Copy>(u"copy"), // 18
        Method<&CXEditor::GetHtmlTag>(u"getHtmlTag"), // 19
        Method<&CXEditor::Remove>(u"remove"), // 20
        Method<&CXEditor::Select>(u"select"), // 21
        Method<&CXEditor::ShowSelection>(u"showSelection"), // 22
        Method<&CXEditor::ShowWindow>(u"showWindow"), // 23
        Method<&CXEditor::HideWindow>(u"hideWindow"), // 24
        Method<&CXEditor::Open>(u"open"), // 25
        Method<&CXEditor::GetFile>(u"getFile"), // 26
        Method<&CXEditor::Insert>(u"insert"), // 27
        Method<&CXEditor::Replace>(u"replace"), // 28
        Method<&CXEditor::GetLineLength>(u"getLineLength"), // 29
        Method<&CXEditor::NewBookmark>(u"newBookmark"), // 30
        Method<&CXEditor::SetBreakpoint>(u"setBreakpoint"), // 31
        Method<&CXEditor::GetBreakpoint>(u"getBreakpoint"), // 32
        Method<&CXEditor::ClearBreakpoint>(u"clearBreakpoint"), // 33
        Method<&CXEditor::Append>(u"append"), // 34
        Method<&CXEditor::FindFirst>(u"findFirst"), // 35
        Method<&CXEditor::GetKeywordList>(u"getKeywordList"), // 36
        Method<&CXEditor::RemoveAll>(u"removeAll"), // 37
        Method<&CXEditor::GetNextWord>(u"getNextWord"), // 38
        Method<&CXEditor::GetLines>(u"getLines"), // 39
        Method<&CXEditor::FindNextDelimiters>(u"findNextDelimiters"), // 40
        Method<&CXEditor::SetActive>(u"setActive"), // 41
        Method<&CXEditor::Save>(u"save"), // 42
        Method<&CXEditor::Reload>(u"reload"), // 43
        Method<&CXEditor::FindMatchingDelimiter>(u"findMatchingDelimeter"), // 44
        Method<&CXEditor::GetSmartIndentLevel>(u"getSmartIndentLevel"), // 45
        Method<&CXEditor::ReleaseEditor>(u"ReleaseEditor"), // 46
        Method<&CXEditor::DisplayBreakpointProperties>(u"displayBreakpointProperties"), // 47
        Method<&CXEditor::IsModified>(u"isModified"), // 48
        Method<&CXEditor::GetSyntaxColorStyle>(u"getSyntaxColorStyle"), // 49
        Method<&CXEditor::GetClientData>(u"getClientData"), // 50
        Method<&CXEditor::Print>(u"print"), // 51
        Method<&CXEditor::BackupTo>(u"backupTo"), // 52
        Method<&CXEditor::NewBlock>(u"newBlock"), // 53
        Method<&CXEditor::Rename>(u"rename"), // 54
        Method<&CXEditor::ReformatOnLoad>(u"reformatOnLoad"), // 55
        Method<&CXEditor::ScrollTo>(u"scrollTo"), // 56
        Method<&CXEditor::GetCharIndentIndex>(u"getCharIndentIndex"), // 57
        Method<&CXEditor::GetMousePosition>(u"getMousePosition"), // 58
        Method<&CXEditor::Update>(u"update"), // 59
        Method<&CXEditor::GetLastCommandName>(u"getLastCommandName"), // 60
        Method<&CXEditor::LineVisible>(u"lineVisible"), // 61
        Method<&CXEditor::GetCharPosition>(u"getCharPosition"), // 62
        Method<&CXEditor::GetScrollPosition>(u"getScrollPosition"), // 63
        Method<&CXEditor::Release>(u"release"), // 64
        Method<&CXEditor::ExportData>(u"exportData"), // 65
        Method<&CXEditor::ShowAutocompletePopup>(u"showAutocompletePopup"), // 66
        Method<&CXEditor::FindMatchingDelimiter>(u"findMatchingDelimiter"), // 67
        Method<&CXEditor::GetMetadata>(u"getMetadata"), // 68
        Method<&CXEditor::SetMetadata>(u"setMetadata"), // 69
        Method<&CXEditor::SetSyntaxColorFlag>(u"setSyntaxColorFlag"), // 70
        Method<&CXEditor::NewCustomMetaTag>(u"newCustomMetaTag"), // 71
        Method<&CXEditor::GetBookmarkCount>(u"getBookmarkCount"), // 72
        Method<&CXEditor::SetWindowRect>(u"setWindowRect"), // 73
        Method<&CXEditor::GetWindowRect>(u"getWindowRect"), // 74
        Method<&CXEditor::SetWindowSize>(u"setWindowSize"), // 75
        Method<&CXEditor::Lock>(u"lock"), // 76
        Method<&CXEditor::Unlock>(u"unlock"), // 77
        Method<&CXEditor::SetIndentLevel>(u"setIndentLevel"), // 78
        Method<&CXEditor::FindFirstEx>(u"findFirstEx"), // 79
        Method<&CXEditor::AddKeyword>(u"addKeyword"), // 80
        Method<&CXEditor::SetProperty>(u"setProperty"), // 81
        Method<&CXEditor::GetProperty>(u"getProperty"), // 82
        Method<&CXEditor::RemoveProperty>(u"removeProperty"), // 83
        Method<&CXEditor::GetDocumentTemplate>(u"getDocumentTemplate"), // 84
        Method<&CXEditor::AttachStream>(u"attachStream"), // 85
        Method<&CXEditor::InsertKeyDown>(u"insertKeyDown").Id(86), // 86
        Method<&CXEditor::GetXMLNodeRange>(u"getXMLNodeRange").Id(87), // 87
        Method<&CXEditor::Outline>(u"outline").Id(88), // 88
        Method<&CXEditor::GetBlockCount>(u"getBlockCount").Id(89), // 89
        Method<&CXEditor::GetBlockList>(u"getBlockList").Id(90), // 90
        Method<&CXEditor::Trim>(u"trim").Id(91), // 91
        Method<&CXEditor::RemoveAllBlocks>(u"removeAllBlocks").Id(92), // 92
        Method<&CXEditor::EnableEdit>(u"enableEdit").Id(93), // 93
    };
    return table;
}

CXEditor::~CXEditor() = default;

// ---- binding ----

CSourceEdit* CXEditor::BoundView() const
{
    Q_ASSERT(MessageHub::Instance().IsUiThread());
    // The lock covers only the read of the pointer. The caller may go on using the view because it
    // stays on the user-interface thread, which the assertion checks in debug builds.
    std::lock_guard lock(m_mutex);
    return m_view;
}

// Can be asked on any thread, but away from the user-interface thread the answer may be out of
// date at once. Code that needs the view has to look again there, as RunOnView does.
bool CXEditor::IsBound() const
{
    std::lock_guard lock(m_mutex);
    return m_view != nullptr;
}

bool CXEditor::RunOnView(const std::function<void(CSourceEdit&)>& work) const
{
    // Saves the trip to the user-interface thread when there is no view. The binding is tested
    // again inside, since the view can go while the call waits its turn.
    if (!IsBound())
        return false;
    bool ran = false;
    // The lambda writes to locals by reference, so this relies on RunOnUiThread returning only
    // after the work is done.
    RunOnUiThread([&] {
        if (CSourceEdit* view = BoundView()) {
            ran = true;
            work(*view);
        }
    });
    // True says that the work was called, not that it succeeded. False covers both a missing view
    // and a user-interface thread that did not run the lambda.
    return ran;
}

void CXEditor::AttachView(CEditorsView* view)
{
    RunOnUiThread([&] {
        // A view that is gone or is no source editor becomes null here, and the object then ends
        // up unbound.
        CSourceEdit* editor = LiveSourceEdit(view);
        CSourceEdit* previous = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // The pointer and the visibility change together under the lock. The views are told
            // only after it is released, because a call from there back into this object would
            // deadlock on the non-recursive mutex.
            previous = std::exchange(m_view, editor);
            if (editor)
                m_visible = editor->IsViewVisible();
        }
        // Attaching the same view again must not detach it first; with a null editor only this
        // step remains.
        if (previous && previous != editor)
            previous->DetachScriptObject(this);
        if (editor)
            editor->AttachScriptObject(this);
    });
}

void CXEditor::AttachViewIfNone(CEditorsView* view)
{
    // An object that is already bound keeps its view, even when `view` is a different one.
    if (!IsBound())
        AttachView(view);
}

std::int32_t CXEditor::ReleaseEditor(QString path)
{
    // Cuts only this side of the link: unlike AttachView and FinalRelease it does not call
    // DetachScriptObject. The path given here is what GetPath answers from now on.
    std::lock_guard lock(m_mutex);
    m_view = nullptr;
    m_path = std::move(path);
    return S_OK;
}

QString CXEditor::GetPath() const
{
    QString path;
    // The live view's path takes precedence; the stored one answers only when no view could be
    // asked.
    if (RunOnView([&](CSourceEdit& view) { path = EditorViewLink::GetPath(view); }))
        return path;
    std::lock_guard lock(m_mutex);
    return m_path;
}

bool CXEditor::TryGetPath(QString& path) const
{
    // `path` is overwritten in either case, so on false it is empty.
    path = GetPath();
    return !path.isEmpty();
}

void CXEditor::FinalRelease() noexcept
{
    const bool onUiThread = MessageHub::Instance().IsUiThread();
    if (IsBound()) {
        // The view has to drop this object before the base class frees it, or it would keep a
        // pointer to freed memory. That is done on the user-interface thread, where the view may
        // be used.
        const bool ran = RunOnUiThread([this] {
            CSourceEdit* view = BoundView();
            if (!view)
                return;
            // A selection a script hid shows again when the script lets go.
            if (view->IsViewVisible())
                EditorViewLink::ShowSelection(*view, true);
            // The view is told before the lock is taken, as in AttachView. Clearing m_view
            // afterwards makes the IsBound test below see the object as unlinked.
            view->DetachScriptObject(this);
            std::lock_guard lock(m_mutex);
            m_view = nullptr;
        });
        // Without the user-interface thread (the program is ending) the view
        // may still list this object: it is left alive rather than freed under it.
        if (!ran && !onUiThread && IsBound())
            return;
    }
    AutomationObject::FinalRelease();
}

CXEditor::CRangeArguments CXEditor::ReadRange(const Variant& startLine, const Variant& startChar,
    const Variant& endLine, const Variant& endChar, const QString& call) const
{
    // A range object as first argument stands for all four; the other three are then ignored.
    if (const auto* range = VariantToObjectOf<CXRange>(startLine, CXRange::classCXRange))
        return { range->Start(), range->End() };
    CRangeArguments range;
    range.start.m_line = RequireIntParameter(call, u"1"_s, startLine);
    range.start.m_char = VariantToInt(startChar, 0);
    range.end.m_line = VariantToInt(endLine, range.start.m_line);
    range.end.m_char = VariantToInt(endChar, EditorViewLink::LineEnd);
    return range;
}

// ---- persistence ----

void CXEditor::Serialize(Archive& archive)
{
    // Storing and reading have to keep the same sequence: the path, the visible flag, then sixteen
    // values.
    if (archive.IsStoring()) {
        QByteArray state;
        bool visible = false;
        const QString path = GetPath();
        RunOnView([&](CSourceEdit& view) {
            visible = view.IsViewVisible();
            // The window state is saved only for a visible view; a hidden or unbound editor stores
            // zeros in its place.
            if (visible) {
                Archive stateArchive(ArchiveMode::Store, &state);
                SaveViewState(view, stateArchive);
            }
        });
        archive.WriteString(path);
        archive.WriteLong(visible ? 1 : 0);
        // Reading takes sixteen values whatever was stored, so the block must be exactly 16 * 4 =
        // 64 bytes. A state of another size is replaced by zeros, which keeps the data after it in
        // step.
        if (state.size() == WindowStateValues * 4)
            archive.WriteRaw(state);
        else
            for (int i = 0; i < WindowStateValues; ++i)
                archive.WriteLong(0);
        return;
    }
    // Reading a stored editor opens nothing: a value file may come from
    // anywhere, and opening a window (or creating a file) stays an explicit
    // script action (`open`). The object keeps the path.
    QString path = archive.ReadString();
    const bool visible = archive.ReadLong() != 0;
    // The values are not used, but they have to be read past so that whatever follows in the
    // archive starts at the right place.
    for (int i = 0; i < WindowStateValues; ++i)
        archive.ReadLong();
    std::lock_guard lock(m_mutex);
    // A path that names a directory is dropped. The condition is evaluated before the move, so
    // `path` is still whole when it is tested.
    m_path = QFileInfo(path).isDir() ? QString() : std::move(path);
    m_visible = visible;
}

// ---- the view's editor object ----

CSourceEdit* LiveSourceEdit(const CDocumentView* view)
{
    // The two overloads differ only in the base class of the pointer, and each comparison is made
    // at that base's own address.
    return FindLiveEditor(view);
}

CSourceEdit* LiveSourceEdit(const CEditorsView* view)
{
    return FindLiveEditor(view);
}

DispatchRef<CXEditor> EditorObjectOfView(CDocumentView* view)
{
    CSourceEdit* editor = LiveSourceEdit(view);
    if (!editor)
        return {};
    // `object` keeps the editor object alive while the cast pointer below is in use, until the
    // returned reference takes over.
    const DispatchPtr object = editor->GetEditorDispatch(true);
    // A dispatch object of another class gives an empty result, just as a view that is gone does.
    auto* editorObject = dynamic_cast<CXEditor*>(object.get());
    if (!editorObject)
        return {};
    // An object that has no view yet is linked now, so the caller gets one that can reach its
    // editor.
    editorObject->AttachViewIfNone(editor);
    return DispatchRef<CXEditor>(editorObject);
}

DispatchRef<CXEditor> EditorObjectOfLiveView(CDocumentView* view)
{
    DispatchRef<CXEditor> result;
    // The form for callers on other threads: the view is looked up and used on the user-interface
    // thread. The result stays empty if the lambda does not run.
    RunOnUiThread([&] { result = EditorObjectOfView(view); });
    return result;
}

DispatchPtr MakeEditorObject(CEditorsView& view)
{
    // The reference is held from the start, so one taken and released again during AttachView
    // cannot free the new object.
    DispatchRef<CXEditor> editor(new CXEditor);
    // For a view that is no source editor the object is still returned, but unbound, so calls
    // through RunOnView do nothing and give false.
    if (view.IsSourceEditor())
        editor->AttachView(&view);
    return DispatchPtr(editor);
}
