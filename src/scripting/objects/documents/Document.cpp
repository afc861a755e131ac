/*
 * Gives scripts a document handle that stores a path, the last captured window state and named
 * values, and looks up the open document anew for each operation. Window work runs on the
 * user-interface thread and starts from OpenFirstView; saving and closing capture the window state
 * on the way, and a later Open gives it to the new editor. m_mutex is held only for short copies
 * of the fields and never across a window message, since the code that runs there takes the same
 * lock. The archive form is read and written in one fixed order that depends on the schema number.
 */
#include "scripting/objects/documents/Document.h"

#include "base/DocumentRequestRecords.h"
#include "base/FileOperations.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "documents/Document.h"
#include "documents/ViewSettings.h"
#include "editor/SourceEdit.h"
#include "editor/ViewState.h"
#include "platform/Archive.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXDocument::classCXDocument { "CXDocument", 2 | RuntimeClass::VersionableSchema,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXDocument> };
static const RegisterRuntimeClass registerDocument(CXDocument::classCXDocument);

namespace {

constexpr qint32 PlacementLength = CViewState::PlacementLength;

// Index 3 reads bytes 12 to 15. The record must hold at least 4 * index + 4 bytes.
qint32 Word(const QByteArray& record, int index)
{
    return qFromLittleEndian<qint32>(record.constData() + 4 * index);
}

} // namespace

// ---- the window state ----

CEditorWindowState::CEditorWindowState()
    : record(RecordBytes, '\0')
{
    qToLittleEndian<qint32>(PlacementLength, record.data());
}

bool CEditorWindowState::IsValidWindowPlacement() const
{
    // The editor's own reading of the record decides, so that a state is
    // valid exactly when an editor would apply it.
    return record.size() == RecordBytes && CViewState::FromRecord(record).has_value();
}

void CEditorWindowState::Serialize(Archive& archive)
{
    // The 68 bytes are 17 words of 4 bytes. Word 0 is the fixed length and is not stored, so the
    // loop covers words 1 to 16, the last at bytes 64 to 67.
    if (archive.IsStoring()) {
        for (int i = 1; i <= ArchiveValues; ++i)
            archive.WriteLong(Word(record, i));
        return;
    }
    // fill also resizes, so the writes below stay inside the record whatever size it had before.
    record.fill('\0', RecordBytes);
    qToLittleEndian<qint32>(PlacementLength, record.data());
    for (int i = 1; i <= ArchiveValues; ++i)
        qToLittleEndian<qint32>(archive.ReadLong(), record.data() + 4 * i);
}

void CEditorWindowState::SerializeBlank(Archive& archive)
{
    // Moves the archive on by the same sixteen values as Serialize, so whatever follows is found
    // at the same place with or without a record.
    for (int i = 0; i < ArchiveValues; ++i) {
        if (archive.IsStoring())
            archive.WriteLong(0);
        else
            archive.ReadLong();
    }
}

// ---- the document object ----

CXDocument::CXDocument()
{
    m_windowState.record.fill('\0'); // nothing captured yet: not even the length
}

const MemberTable& CXDocument::DispatchMembers() const
{
    using D = CXDocument;
    // "load" and "open" are two names for the same method.
    static const MemberTable table {
        ReadOnlyProperty<&D::GetType>(u"type"), // 1
        ReadOnlyProperty<&D::GetPath>(u"path"), // 2
        Method<&D::Open>(u"load"), // 3
        Method<&D::Open>(u"open"), // 4
        Method<&D::Save>(u"save"), // 5
        Method<&D::Close>(u"close"), // 6
        Method<&D::Exists>(u"exists"), // 7
        Method<&D::Directory>(u"directory"), // 8
        Method<&D::GetProperty>(u"getProperty"), // 9
        Method<&D::SetProperty>(u"setProperty"), // 10
        Method<&D::RemoveProperty>(u"removeProperty"), // 11
    };
    return table;
}

QString CXDocument::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

CEditorWindowState CXDocument::WindowState() const
{
    std::lock_guard lock(m_mutex);
    return m_windowState;
}

CDocumentView* CXDocument::OpenFirstView() const
{
    // GetPath releases m_mutex before the messages are sent. The mutex is not recursive, so a
    // handler that came back to this object while it was held would block for good.
    const QString path = GetPath();
    CEditorsDoc* document = FindOpenEditorsDocument(path);
    if (!document)
        return nullptr;
    return reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_FIRST_VIEW, 0, LParam(document)));
}

void CXDocument::CaptureWindowState(CDocumentView* view)
{
    // Web edit views keep theirs once they exist; other views leave the state as it was.
    if (CSourceEdit* editor = LiveSourceEdit(view)) {
        const QByteArray record = GetViewPlacement(*editor);
        // A record of another size is ignored, which keeps m_windowState at the length that
        // Serialize and SetViewPlacement are given.
        if (record.size() == CEditorWindowState::RecordBytes) {
            std::lock_guard lock(m_mutex);
            m_windowState.record = record;
        }
    }
}

void CXDocument::SetPathAndWindowState(const QString& path)
{
    {
        // The lock ends with this block because the lambda below takes m_mutex again, through
        // OpenFirstView and CaptureWindowState. If the file has no open editor, the earlier window
        // state stays.
        std::lock_guard lock(m_mutex);
        m_path = path;
    }
    if (path.startsWith(u'@') || path.startsWith(u'$'))
        return;
    RunOnUiThread([&] {
        if (CDocumentView* view = OpenFirstView())
            CaptureWindowState(view);
    });
}

Variant CXDocument::Open()
{
    const QString path = GetPath();
    if (path.isEmpty() || !PathEntryExists(path) || IsFolderPath(path))
        return {};
    DispatchRef<CXEditor> editor;
    // wasOpen tells a view without an editor object from a file that is not open: the first ends
    // with an empty result, the second goes on to open the file.
    bool wasOpen = false;
    RunOnUiThread([&] {
        if (CDocumentView* view = OpenFirstView()) {
            wasOpen = true;
            editor = EditorObjectOfLiveView(view);
        }
    });
    if (wasOpen)
        return editor ? Variant(DispatchPtr(editor)) : Variant();

    COpenOptions options;
    options.makeVisible = true;
    options.activate = false;
    // The message carries the addresses of two locals, so its receiver may use them only while the
    // call lasts.
    const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path));
    // This copy, taken under the lock, lets the lambda work without m_mutex.
    const CEditorWindowState state = WindowState();
    if (document) {
        RunOnUiThread([&] {
            auto* view
                = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_FIRST_VIEW, 0, document));
            CSourceEdit* source = LiveSourceEdit(view);
            // The new editor takes the state it had when this document captured it.
            if (source && state.IsValidWindowPlacement())
                SetViewPlacement(*source, state.record);
            editor = EditorObjectOfLiveView(view);
        });
    }
    // Runs after a failed open too.
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES, 0, 1);
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

bool CXDocument::Save()
{
    // A file with no open view gives false; nothing is written for it. The window state is
    // captured even if the save then fails.
    CDocumentView* view = nullptr;
    RunOnUiThread([&] {
        view = OpenFirstView();
        if (view)
            CaptureWindowState(view);
    });
    return view && SendMainFrameMessage(WM_IDE_SAVE_VIEW_DOCUMENT, 0, LParam(view)) != 0;
}

bool CXDocument::Close(bool save, bool ask)
{
    if (!HasMainFrame())
        return false;
    CDocumentView* first = nullptr;
    RunOnUiThread([&] {
        first = OpenFirstView();
        if (!first)
            return;
        // The document's other windows go first; the first one decides about saving.
        CDocument* document = first->GetDocument();
        // Copied because closing a view can change the document's own list while the loop runs.
        // Skipping one element counts on the first view standing at the front of that list.
        std::vector<CDocumentView*> others(document->Views().begin() + 1, document->Views().end());
        for (CDocumentView* other : others)
            SendMainFrameMessage(WM_IDE_CLOSE_VIEW, 0, LParam(other));
        // Must come before the close message below, as the placement can only be read from a live
        // view.
        CaptureWindowState(first);
    });
    if (!first)
        return false;
    // Bit 0 asks for saving and bit 16 for a question to the user: save alone gives 1, ask alone
    // 65536, both 65537.
    const WParam flags = WParam(save ? 1 : 0) | (ask ? WParam(1) << 16 : 0);
    return SendMainFrameMessage(WM_IDE_CLOSE_VIEW, flags, LParam(first)) != 0;
}

bool CXDocument::Exists() const
{
    const QString path = GetPath();
    return PathEntryExists(path) && !IsFolderPath(path);
}

bool CXDocument::Directory() const
{
    return IsFolderPath(GetPath());
}

Variant CXDocument::GetProperty(QString name, Variant defaultValue) const
{
    return m_properties.Get(name, defaultValue);
}

bool CXDocument::SetProperty(QString name, Variant value)
{
    m_properties.Set(name, value);
    return true;
}

Variant CXDocument::RemoveProperty(QString name)
{
    return m_properties.Remove(name);
}

void CXDocument::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        // The guarded fields are copied together, so they belong to one moment, and the lock is
        // released before the archive is written.
        std::unique_lock lock(m_mutex);
        const QString path = m_path;
        const std::int32_t flag = m_docFlag;
        CEditorWindowState state = m_windowState;
        lock.unlock();
        const std::map<QString, Variant> properties = m_properties.All();
        archive.WriteLong(ViewSettings().frameShowCmd == 3 ? 1 : 0);
        archive.WriteString(path);
        archive.WriteLong(flag);
        state.Serialize(archive);
        for (const auto& [name, value] : properties) {
            archive.WriteString(name);
            StoreVariant(archive, value);
        }
        // The empty name is the end mark at which the loading loop stops.
        archive.WriteString(QString());
        return;
    }
    // Schema 0 holds the path, the flag and the window state; schema 1 puts one number before
    // them; schema 2 adds the named values at the end. The reads must follow the order of the
    // writes above, or every later value is taken from the wrong place.
    const quint32 schema = archive.ObjectSchema();
    // The stored maximised state of child windows is read past: a value file
    // may come from anywhere and must not change how this program's windows open.
    if (schema > 0)
        archive.ReadLong();
    QString path = archive.ReadString();
    const std::int32_t flag = archive.ReadLong();
    CEditorWindowState state;
    state.Serialize(archive);
    std::map<QString, Variant> properties;
    if (schema > 1) {
        LoadedObjectMap objects;
        for (QString name = archive.ReadString(); !name.isEmpty(); name = archive.ReadString())
            LoadVariant(archive, properties[name], objects);
    }
    // Everything was read into locals first, so a read that throws leaves the object as it was,
    // and other threads never see a half-loaded path and state.
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    m_docFlag = flag;
    m_windowState = state;
    m_properties.Replace(std::move(properties));
}
