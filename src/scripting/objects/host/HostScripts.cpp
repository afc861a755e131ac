// The Host members that hand scripts documents, breakpoints and other
// scripts: the visible documents as document objects, the Open dialog of a
// file's kind, Save All, the live breakpoints, another script's global
// object and running a script file.

#include "base/FileNames.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "platform/script/ScriptEngine.h"
#include "scripthost/BreakpointTable.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptCacheEntry.h"
#include "scripting/objects/documents/Document.h"
#include "scripting/objects/documents/Layout.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/markers/ProgramCounter.h"
#include "scripting/objects/values/List.h"

#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Loads scripts for getScriptObject one caller at a time.
std::recursive_mutex& ScriptObjectLock()
{
    // The lock is recursive so that a script which calls getScriptObject again on the same thread
    // while another is being loaded does not block itself. As a local static it is made once, on
    // first use.
    static std::recursive_mutex lock;
    return lock;
}

// The path of an existing script file, or nothing.
std::optional<QString> ResolvedScript(QString path)
{
    // The path is a by-value copy that ResolveScriptPath can rewrite, so callers must go on with
    // the returned path and not their own. A folder counts as no script.
    const FileAttributes attributes = ResolveScriptPath(path);
    if (attributes == InvalidFileAttributes || (attributes & FileAttributeDirectory))
        return std::nullopt;
    return path;
}

} // namespace

Variant CXHost::GetDocument(Variant indexValue)
{
    QString path;
    // The handler writes the path through the pointer sent here. The main window is tested first
    // so that no message goes out without one, and an empty path also counts as no document. An
    // omitted index means 0.
    if (!HasMainFrame()
        || !SendMainFrameMessage(WM_IDE_GET_VISIBLE_DOCUMENT_PATH, WParam(&path), VariantToInt(indexValue, 0))
        || path.isEmpty())
        return {};
    DispatchRef<CXDocument> document(new CXDocument);
    document->SetPathAndWindowState(path);
    return Variant(DispatchPtr(document));
}

bool CXHost::OpenFileIn(QString path)
{
    QString folder;
    GetFolderPath(path, folder);
    // A negative position means that the name has no extension, and the request then carries an
    // empty one.
    const qsizetype dot = FindFileExtension(path);
    QString extension = dot < 0 ? QString() : path.mid(dot);
    return SendMainFrameMessage(WM_IDE_OPEN_FILE_IN, WParam(&extension), LParam(&folder)) != 0;
}

bool CXHost::SaveAll(Variant flag)
{
    // An omitted flag counts as true and is sent as 1. The message's answer is not looked at.
    SendMainFrameMessage(WM_IDE_SAVE_ALL, 0, VariantToBool(flag, true) ? 1 : 0);
    return true;
}

Variant CXHost::GetBreakpointList()
{
    DispatchRef<CXList> list(new CXList);
    // This local copy is what the loops walk, so UnregisterBreakpoint can change the live table
    // without upsetting the iterators.
    const QHash<QString, BreakpointMap> all = GetAllBreakpoints();
    for (auto file = all.cbegin(); file != all.cend(); ++file) {
        QStringList gone;
        for (auto entry = file->cbegin(); entry != file->cend(); ++entry) {
            // An entry without an object is left out of the list and dropped from the table
            // afterwards, so asking for the list also clears such entries.
            if (DispatchPtr object = entry.value()->BreakpointObject())
                list->AddTailObject(std::move(object));
            else
                gone << entry.key();
        }
        for (const QString& key : gone)
            UnregisterBreakpoint(file.key(), key);
    }
    return Variant(DispatchPtr(list));
}

Variant CXHost::NewLayoutRect()
{
    return Variant(DispatchPtr(new CXLayoutRect));
}

Variant CXHost::NewProgramCounter()
{
    return Variant(DispatchPtr(new CXProgramCounter));
}

Variant CXHost::GetScriptObject(QString path, Variant reportErrors)
{
    // An empty path asks for the calling script's own global object. The lock is held until the
    // dispatch is fetched, so m_site cannot be swapped meanwhile by code that takes the same lock.
    // A missing site, engine or dispatch gives an empty answer.
    if (path.isEmpty()) {
        std::lock_guard lock(m_siteMutex);
        ScriptEngine* engine = m_site ? m_site->ConnectedEngine() : nullptr;
        const DispatchPtr own = engine ? engine->GetScriptDispatch() : nullptr;
        return own ? Variant(own) : Variant();
    }
    std::lock_guard lock(ScriptObjectLock());
    const std::optional<QString> resolved = ResolvedScript(path);
    if (!resolved) {
        // A script that cannot be found is reported in the output and not thrown, unlike in Run,
        // and passing false for reportErrors silences it.
        if (VariantToBool(reportErrors, true))
            WriteOutputText(u"Cannot open script \"%1\" in call to Host.getScriptObject()\r\n"_s.arg(path),
                OUTPUT_APPEND_TEXT);
        return {};
    }
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(*resolved);
    const CScriptUse use = entry ? entry->GetScriptDispatch() : CScriptUse();
    if (!use)
        return {};
    // A site made for this thread alone lives as long as this Host.
    if (use.isTemporary) {
        // The site lock is taken while ScriptObjectLock is held. Code that needs both must keep
        // this order, or two threads could wait for each other.
        std::lock_guard siteLock(m_siteMutex);
        m_heldSites.push_back(use.site);
    }
    const DispatchPtr dispatch = use.engine->GetScriptDispatch();
    return dispatch ? Variant(dispatch) : Variant();
}

bool CXHost::Run(Variant pathValue, Variant asynchronous)
{
    PumpMessages(false);
    const QString path = VariantToText(QString(), pathValue);
    // An empty path quietly answers false, while a path that names no file raises a script error.
    if (path.isEmpty())
        return false;
    const std::optional<QString> resolved = ResolvedScript(path);
    if (!resolved)
        ThrowScriptError(u"Cannot open script \""_s + path + u"\" in call to Host.run()"_s);
    if (VariantToBool(asynchronous, false)) {
        DispatchRef<CScriptSite> site(new CScriptSite);
        // False here means that loading failed. Once RunOnThread has been called the answer is
        // true, whatever DoCommand does later.
        if (!site->LoadScriptFile(*resolved))
            return false;
        const Variant none;
        site->RunOnThread(u"DoCommand"_s, -1, &none);
        return true;
    }
    RunDoCommand(*resolved, 0, nullptr, true, false);
    return true;
}
