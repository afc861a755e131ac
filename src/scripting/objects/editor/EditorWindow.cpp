// The editor object's file and window members: path and name, opening,
// closing and releasing the window, saving, renaming and backing up the file,
// locks, the line-end kind, tab and indent widths and the window's place.

#include "base/DocumentRequestRecords.h"
#include "base/FileNames.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/settings/DocumentTemplate.h"
#include "scripting/objects/values/PointRect.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The child frame around a view: the window the main window places.
QMdiSubWindow* FrameOf(QWidget* view)
{
    // The walk starts at the view itself and climbs through its parents. Null comes back when no
    // sub-window encloses the view or when the view itself is null, so callers test the result.
    for (QWidget* widget = view; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(widget))
            return frame;
    }
    return nullptr;
}

LParam ViewParam(CSourceEdit* view)
{
    // The cast to CDocumentView comes first because a pointer that travels as an integer has to be
    // read back as the type it was sent as. With more than one base class, the two addresses may
    // differ.
    return reinterpret_cast<LParam>(static_cast<CDocumentView*>(view));
}

// A tab or indent width as scripts may set it: 1 to 36, else 4.
int CheckedWidth(int width)
{
    // The limits themselves pass: 1 gives 1 and 36 gives 36, while 0, -3 and 37 all give 4. The
    // result is thus never 0, which matters to SetTabWidth and SetIndentWidth.
    return width < 1 || width > 36 ? 4 : width;
}

void WriteError(const QString& text)
{
    WriteOutputText(text + u"\r\n"_s, OUTPUT_APPEND_TEXT);
}

} // namespace

Variant CXEditor::GetLastModified() const
{
    const QFileInfo file(GetPath());
    if (file.exists())
        return Variant::FromDate(OleDateFromDateTime(file.lastModified()));
    // As when the file is not found: the time value of 1 January 1970,
    // midnight local time, times 1000.
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
    // Local midnight is not 0 outside UTC. Where local time was one hour ahead, it lies 3600
    // seconds before the epoch, so the script gets -3600000. This is a plain number, not a date as
    // in the branch above.
    return Variant(1000.0 * double(epoch.toSecsSinceEpoch()));
}

QString CXEditor::GetName() const
{
    QString name;
    const bool bound = RunOnView([&](CSourceEdit& view) {
        const QString path = EditorViewLink::GetPath(view);
        // The two cuts handle both separators: "C:\src/a\b.cpp" becomes "a\b.cpp" after the first
        // and "b.cpp" after the second. A missing separator gives index -1, so mid(0) keeps the
        // whole text.
        name = path.mid(path.lastIndexOf(u'/') + 1);
        name = name.mid(name.lastIndexOf(u'\\') + 1);
        // An empty name here means that the document has no path yet, or one ending in a
        // separator, and its title stands in.
        if (name.isEmpty() && view.Document())
            name = view.Document()->GetTitle();
    });
    if (bound)
        return name;
    // Without a view the name comes from the path alone. The later of the two separators counts,
    // and with neither the maximum is -1 and the whole path is the name.
    const QString path = GetPath();
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

bool CXEditor::GetVisible() const
{
    return OnView(false, [](CSourceEdit& view) { return view.IsViewVisible(); });
}

QString CXEditor::GetOSFileType() const
{
    const int mode = OnView(
        0, [](CSourceEdit& view) { return view.Document() ? view.Document()->GetLineEndMode() : 0; });
    // The document's modes: 0 CR LF, 1 LF, 2 CR.
    return mode == 1 ? u"unix"_s : mode == 2 ? u"mac"_s : u"windows"_s;
}

void CXEditor::SetOSFileType(QString kind)
{
    // Letter case is ignored, so "UNIX" gives 1 and "Mac" gives 2. Other texts are not rejected:
    // "dos" or an empty text gives 0, which is CR LF.
    const int mode = kind.compare(u"unix"_s, Qt::CaseInsensitive) == 0 ? 1
        : kind.compare(u"mac"_s, Qt::CaseInsensitive) == 0             ? 2
                                                                       : 0;
    RunOnView([mode](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document()) {
            document->SetLineEndMode(mode);
            ShowLineEndMode(*document, true);
        }
    });
}

bool CXEditor::GetIsReadOnly() const
{
    return OnView(
        false, [](CSourceEdit& view) { return view.Document() && view.Document()->IsReadOnlyFile(); });
}

std::int32_t CXEditor::GetTabWidth() const
{
    return OnView(-1, [](CSourceEdit& view) { return EditorViewLink::TabWidth(view); });
}

void CXEditor::SetTabWidth(std::int32_t width)
{
    width = CheckedWidth(width);
    RunOnView([width](CSourceEdit& view) {
        // The unchanged width is not set again. SetTabWidths takes the indent width first and the
        // tab width second; the one not meant here is passed as 0, a value CheckedWidth cannot
        // produce.
        if (EditorViewLink::TabWidth(view) != width)
            EditorViewLink::SetTabWidths(view, 0, width);
    });
}

std::int32_t CXEditor::GetIndentWidth() const
{
    return OnView(-1, [](CSourceEdit& view) { return EditorViewLink::IndentWidth(view); });
}

void CXEditor::SetIndentWidth(std::int32_t width)
{
    width = CheckedWidth(width);
    RunOnView([width](CSourceEdit& view) {
        if (EditorViewLink::IndentWidth(view) != width)
            EditorViewLink::SetTabWidths(view, width, 0);
    });
}

QString CXEditor::GetOldPath() const
{
    return OnView(QString(),
        [](CSourceEdit& view) { return view.Document() ? view.Document()->PreviousPath() : QString(); });
}

bool CXEditor::GetModified() const
{
    return OnView(false, [](CSourceEdit& view) { return EditorViewLink::IsModified(view); });
}

void CXEditor::SetModified(bool modified)
{
    RunOnView([modified](CSourceEdit& view) { EditorViewLink::SetModified(view, modified); });
}

// Parts this object from its view and then asks the main window to close that view. A missing
// saveChanges counts as true, a missing askFirst as false. The result says that there was a view,
// not how the closing went.
bool CXEditor::Close(Variant saveChanges, Variant askFirst)
{
    const bool save = VariantToBool(saveChanges, true);
    const bool ask = VariantToBool(askFirst, false);
    CSourceEdit* former = nullptr;
    bool visible = false;
    RunOnView([&](CSourceEdit& view) {
        former = &view;
        visible = view.IsViewVisible();
        // The path is read while the view is still attached and kept in m_path, from which Open
        // can later open the file again. The view's own functions run before the lock is taken, so
        // m_mutex is not held across them.
        const QString path = EditorViewLink::GetPath(view);
        view.DetachScriptObject(this);
        std::lock_guard lock(m_mutex);
        m_view = nullptr;
        m_path = path;
    });
    if (!former) {
        // With no view the remembered path goes too, so a later Open finds nothing to open and
        // returns false.
        std::lock_guard lock(m_mutex);
        m_view = nullptr;
        m_path.clear();
        return false;
    }
    // Bit 0 asks for saving and bit 16 for a question first, which is set just for a visible view.
    // Save and ask on a visible view give 0x10001; on a hidden one they give 1.
    const WParam flags = WParam(save ? 1 : 0) | (visible && ask ? WParam(1) << 16 : 0);
    SendMainFrameMessage(WM_IDE_CLOSE_VIEW, flags, ViewParam(former));
    return true;
}

// Works like Close, except that the window stays open while other script objects still keep the
// view. True means that this object was attached, even if the window remains.
bool CXEditor::Release(Variant saveChanges, Variant askFirst)
{
    const bool save = VariantToBool(saveChanges, true);
    const bool ask = VariantToBool(askFirst, false);
    CSourceEdit* former = nullptr;
    bool visible = false;
    int othersKeeping = 1;
    RunOnView([&](CSourceEdit& view) {
        former = &view;
        visible = view.IsViewVisible();
        const QString path = EditorViewLink::GetPath(view);
        // DetachScriptObject reports how many keepers are left, and that number decides below
        // whether the view is closed. At 2 the view stays; at 0 this object was the last and the
        // close message is sent.
        othersKeeping = view.DetachScriptObject(this);
        std::lock_guard lock(m_mutex);
        m_view = nullptr;
        m_path = path;
    });
    if (!former) {
        std::lock_guard lock(m_mutex);
        m_path.clear();
    } else if (othersKeeping == 0) {
        const WParam flags = WParam(save ? 1 : 0) | (visible && ask ? WParam(1) << 16 : 0);
        SendMainFrameMessage(WM_IDE_CLOSE_VIEW, flags, ViewParam(former));
    }
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return former != nullptr;
}

// Binds the object to a view on its remembered path and returns at once when it already has one.
// An empty path or a folder is not opened, and the answer then comes from IsBound at the end.
bool CXEditor::Open()
{
    QString path;
    bool visible = true;
    {
        // The lock covers just the copying of the fields. It ends before the messages go to the
        // main window, so that m_mutex is not held while the file is being opened.
        std::lock_guard lock(m_mutex);
        if (m_view)
            return true;
        path = m_path;
        visible = m_visible;
    }
    if (!path.isEmpty() && !QFileInfo(path).isDir()) {
        // A hidden editor is opened neither shown nor activated. The options and the path are
        // locals passed by address, so the receiver may not hold on to them after the call.
        COpenOptions options;
        options.makeVisible = visible;
        options.activate = visible;
        const MessageResult document
            = SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path));
        // A result of 0 raises script error 1001, and neither the binding nor the message pumping
        // below takes place.
        if (!document)
            ThrowScriptError(u"Too many files are open"_s, 1001);
        const MessageResult view = SendMainFrameMessage(WM_IDE_GET_DOCUMENT_VIEW, 0, LParam(document));
        // The message result is a CDocumentView pointer as an integer, the reverse of ViewParam.
        // The view is attached on the user interface thread.
        if (view)
            RunOnUiThread([&] { AttachView(LiveSourceEdit(reinterpret_cast<const CDocumentView*>(view))); });
    }
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return IsBound();
}

Variant CXEditor::GetRelativePath(QString base) const
{
    return Variant(RelativePathOrSelf(GetPath(), base));
}

Variant CXEditor::GetFile() const
{
    const DispatchPtr file = MakeFileObject(GetPath());
    return file ? Variant(file) : Variant();
}

bool CXEditor::SetActive(Variant groupName)
{
    const QString name = VariantToText(QString(), groupName);
    CSourceEdit* target = nullptr;
    // The lambda just picks up the view's address; the messages are sent after it has ended, not
    // from inside it. Save, BackupTo and Rename follow the same pattern.
    RunOnView([&](CSourceEdit& view) { target = &view; });
    if (!target)
        return false;
    Update(Variant(name), Variant(false));
    SendMainFrameMessage(WM_IDE_ACTIVATE_VIEW, 0, ViewParam(target));
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return true;
}

void CXEditor::Save()
{
    CSourceEdit* target = nullptr;
    RunOnView([&](CSourceEdit& view) { target = &view; });
    if (target)
        SendMainFrameMessage(WM_IDE_SAVE_VIEW_DOCUMENT, 0, ViewParam(target));
}

bool CXEditor::Reload(bool force)
{
    return OnView(
        false, [force](CSourceEdit& view) { return EditorViewLink::CheckOutsideChange(view, force); });
}

void CXEditor::Print()
{
    RunOnView([](CSourceEdit& view) { CEditorRequests(view).Print(); });
}

void CXEditor::BackupTo(QString folder)
{
    // The folder is checked before the view is looked for. A bad one is reported in the output
    // window and the script goes on, with no script error raised.
    if (!QFileInfo(folder).isDir()) {
        WriteError(u"Error: to Folder path \""_s + folder + u"\" is not valid in call to Editor.backupTo"_s);
        return;
    }
    CSourceEdit* target = nullptr;
    RunOnView([&](CSourceEdit& view) { target = &view; });
    if (target)
        SendMainFrameMessage(WM_IDE_BACKUP_DOCUMENT, WParam(&folder), ViewParam(target));
}

// Renames the document's file and keeps its lock state. The new path may be a text or a file
// object; the text is tried first. False comes back for an empty path, a missing view or a rename
// that failed.
bool CXEditor::Rename(Variant newPathValue)
{
    QString newPath = VariantToText(QString(), newPathValue);
    if (newPath.isEmpty())
        newPath = FileObjectPath(newPathValue).value_or(QString());
    if (newPath.isEmpty() || !IsBound())
        return false;
    CSourceEdit* target = nullptr;
    bool wasLocked = false;
    QString current;
    RunOnView([&](CSourceEdit& view) {
        target = &view;
        // The lock is given up before the file is touched, and the result is remembered so that
        // the lock can be taken again at the end.
        wasLocked = EditorViewLink::UnlockFile(view);
        current = EditorViewLink::GetPath(view);
    });
    if (!target)
        return false;
    bool result = false;
    if (!QFileInfo::exists(current)) {
        // Tested first, because the branches below all move or replace a file on disk. A document
        // that was never saved ends here.
        WriteError(u"Error: Cannot rename a file that does not exist"_s);
    } else if (newPath.compare(current, Qt::CaseInsensitive) == 0) {
        // Only the letter case changes: the file is renamed in place.
        result = newPath == current || QFile::rename(current, newPath);
        if (result && newPath != current)
            RunOnView([&](CSourceEdit& view) { EditorViewLink::SetDocumentPath(view, newPath); });
    } else if (!QFileInfo::exists(newPath)) {
        // The old file goes to the trash just after the main window has reported success, so a
        // refused rename leaves it in place. If the old file is already gone, that counts as
        // success too.
        if (SendMainFrameMessage(WM_IDE_RENAME_DOCUMENT, WParam(&newPath), ViewParam(target)))
            result = QFile::moveToTrash(current) || !QFileInfo::exists(current);
    } else {
        WriteError(u"Error: Cannot rename \""_s + current + u"\" to \""_s + newPath
            + u"\" because it already exists"_s);
    }
    // Runs after failed renames as well, so that a file locked before the call does not stay
    // unlocked because of an error.
    if (wasLocked)
        RunOnView([](CSourceEdit& view) { EditorViewLink::LockFile(view); });
    return result;
}

void CXEditor::ReformatOnLoad()
{
    RunOnView([](CSourceEdit& view) { EditorViewLink::SetReformatOnLoad(view); });
}

QString CXEditor::ExportData(QString scriptPath)
{
    // The export script writes where it likes; the text the view hands back
    // stays empty, which is what scripts have always received.
    QString exported;
    RunOnView([&](CSourceEdit& view) {
        if (view.Document())
            CEditorRequests(view).Export(&scriptPath);
    });
    return exported;
}

void CXEditor::ShowAutocompletePopup(QString prefix, QString parameters)
{
    RunOnView([&](CSourceEdit& view) { CEditorRequests(view).ShowAutocomplete(prefix, parameters); });
}

void CXEditor::SetWindowRect(Variant rectValue)
{
    const auto* rect = VariantToObjectOf<CXRect>(rectValue, CXRect::classCXRect);
    if (!rect)
        return;
    QWidget* frame = nullptr;
    RunOnView([&](CSourceEdit& view) { frame = FrameOf(&view); });
    if (!frame)
        return;
    // The rectangle is built from a corner and a size. QRect's constructor from two points counts
    // the second point as inside: 10 to 110 would be 101 wide instead of 100.
    const QRect wanted(QPoint(rect->GetLeft(), rect->GetTop()), QSize(rect->Width(), rect->Height()));
    SendMainFrameMessage(WM_IDE_SET_WINDOW_RECT, WParam(frame), LParam(&wanted));
}

Variant CXEditor::GetWindowRect() const
{
    std::optional<QRect> rect;
    RunOnView([&](CSourceEdit& view) {
        // A view outside a sub-window answers with its own rectangle, whereas SetWindowRect does
        // nothing in that case.
        QWidget* frame = FrameOf(&view);
        if (!frame)
            frame = &view;
        // In the coordinates of the window the frame lies in.
        const QWidget* area = frame->parentWidget();
        const QRect global(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        // The position goes through screen coordinates into those of the parent. A widget without
        // a parent has no such area, and its own geometry is used.
        rect = area ? QRect(area->mapFromGlobal(global.topLeft()), global.size()) : frame->geometry();
    });
    return rect ? MakeRectValue(*rect) : Variant();
}

void CXEditor::SetWindowSize(std::int32_t lines, std::int32_t columns)
{
    QWidget* frame = nullptr;
    QSize size;
    RunOnView([&](CSourceEdit& view) {
        frame = FrameOf(&view);
        const QStyle* style = view.style();
        const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int border = frame ? style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) : 0;
        const int caption = frame ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
        // Both scroll bars are added so that they do not cover the requested text. With 80 columns
        // of 8 pixels, a margin of 20, a scroll bar of 16 and a border of 4, the width is 640 + 16
        // + 20 + 8 = 684.
        size = QSize(
            columns * view.Geometry().charWidth + scrollBar + view.Geometry().marginWidth + 2 * border,
            lines * view.Geometry().lineHeight + caption + CViewGeometry::TopMargin + scrollBar + 2 * border);
    });
    if (!frame)
        return;
    // A negative left keeps the frame where it is.
    const QRect wanted(QPoint(-1, -1), size);
    SendMainFrameMessage(WM_IDE_SET_WINDOW_RECT, WParam(frame), LParam(&wanted));
}

bool CXEditor::Lock()
{
    return OnView(true, [](CSourceEdit& view) { return EditorViewLink::LockFile(view); });
}

bool CXEditor::Unlock()
{
    return OnView(true, [](CSourceEdit& view) { return EditorViewLink::UnlockFile(view); });
}

Variant CXEditor::GetDocumentTemplate() const
{
    Variant result;
    RunOnView([&](CSourceEdit& view) {
        if (const CEditorMultiDocTemplate* kind = view.EditorTemplate())
            result = CXDocumentTemplate::ObjectFor(*kind);
    });
    return result;
}

bool CXEditor::InsertKeyDown(std::int32_t key, bool shift, bool ctrl)
{
    // The result says whether there was a view to take the key, not whether a binding was found
    // for it.
    return RunOnView([&](CSourceEdit& view) { CEditorRequests(view).RunKeyBinding(key, { shift, ctrl }); });
}

Variant CXEditor::EnableEdit(Variant enable)
{
    const bool allowed = VariantToBool(enable, true);
    std::optional<bool> previous;
    RunOnView([&](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document()) {
            // The former state is read before it is changed, so that a script can put it back
            // later. It stays unset without a view or document, and the script then gets an empty
            // value.
            previous = document->IsEditingAllowed();
            document->SetEditingAllowed(allowed);
        }
    });
    return previous ? Variant(*previous) : Variant();
}
