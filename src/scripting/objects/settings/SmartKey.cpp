/*
 * Gives scripts access to one smart key of a document kind. The object holds only the file type
 * and the event string, and each access looks the definition up again on the user-interface
 * thread, so no pointer to it outlives a call. When the kind or the definition is missing, reads
 * give an empty string or false and writes do nothing. Switching a key on or off is also recorded
 * in the map of smart key states.
 */
#include "scripting/objects/settings/SmartKey.h"

#include "documents/EditorMultiDocTemplate.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/settings/DocumentTemplate.h"
#include "stores/MapFile.h"
#include "stores/PreferenceMaps.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXSmartKey::classCXSmartKey { "CXSmartKey", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXSmartKey> };
// Must stay below the class description, because statics within one source file are initialised in
// the order they are written.
static const RegisterRuntimeClass registerSmartKey(CXSmartKey::classCXSmartKey);

namespace {

// Runs the work with the template and the definition when both exist.
template <class F> void WithDefinition(const QString& fileType, const QString& eventString, F&& work)
{
    // Callers learn of a missing definition only because their work did not run, so they set their
    // default result beforehand. The work captures their locals by reference and must have
    // finished when this returns.
    if (fileType.isEmpty())
        return;
    RunOnUiThread([&] {
        CEditorMultiDocTemplate* kind = CXDocumentTemplate::FindTemplate(fileType);
        if (CKeyHandler* handler = kind ? kind->FindKeyHandler(eventString) : nullptr)
            work(*kind, *handler);
    });
}

} // namespace

CXSmartKey::CXSmartKey(QString fileType, QString eventString)
    : m_fileType(std::move(fileType))
    , m_eventString(std::move(eventString))
{
}

const MemberTable& CXSmartKey::DispatchMembers() const
{
    using K = CXSmartKey;
    static const MemberTable table {
        Property<&K::GetTitle, &K::SetTitle>(u"title"), // 1
        Property<&K::GetHandlerPath, &K::SetHandlerPath>(u"handlerPath"), // 2
        Property<&K::GetActive, &K::SetActive>(u"active"), // 3
        ReadOnlyProperty<&K::GetEventString>(u"eventString"), // 4
        Method<&K::GetFileType>(u"getFileType"), // 5
    };
    return table;
}

QString CXSmartKey::GetTitle() const
{
    QString title;
    WithDefinition(m_fileType, m_eventString,
        [&](CEditorMultiDocTemplate&, CKeyHandler& handler) { title = handler.keyText; });
    return title;
}

void CXSmartKey::SetTitle(QString title)
{
    WithDefinition(m_fileType, m_eventString,
        [&](CEditorMultiDocTemplate&, CKeyHandler& handler) { handler.keyText = title; });
}

QString CXSmartKey::GetHandlerPath() const
{
    QString path;
    WithDefinition(m_fileType, m_eventString,
        [&](CEditorMultiDocTemplate&, CKeyHandler& handler) { path = handler.Path(); });
    return path;
}

void CXSmartKey::SetHandlerPath(QString path)
{
    WithDefinition(m_fileType, m_eventString, [&](CEditorMultiDocTemplate& kind, CKeyHandler& handler) {
        // The old script's engine goes; the next key event loads the new one.
        handler.ReleaseScript();
        // Registers the same event again with the definition's own title, active state and delay,
        // so only the path changes.
        kind.RegisterKeyHandler(m_eventString, path, handler.keyText, handler.enabled, handler.delay);
    });
}

// False can mean a disabled key or a missing one. An empty event string tells the second case
// apart.
bool CXSmartKey::GetActive() const
{
    bool active = false;
    WithDefinition(m_fileType, m_eventString,
        [&](CEditorMultiDocTemplate&, CKeyHandler& handler) { active = handler.enabled; });
    return active;
}

void CXSmartKey::SetActive(bool active)
{
    bool found = false;
    WithDefinition(m_fileType, m_eventString, [&](CEditorMultiDocTemplate&, CKeyHandler& handler) {
        handler.enabled = active;
        found = true;
    });
    // Without a definition nothing is recorded, which keeps states of unknown keys out of the map.
    if (!found)
        return;
    // The key is the file type followed directly by the event string, with no separator. Changing
    // this form would orphan the states already stored.
    if (const std::shared_ptr<CMapFile> states = CPreferenceMaps::SmartKeysActiveState())
        states->Add(m_fileType + m_eventString, Variant(active));
}

QString CXSmartKey::GetEventString() const
{
    // The lookup serves only as an existence test; the text returned is the object's own copy.
    bool found = false;
    WithDefinition(m_fileType, m_eventString, [&](CEditorMultiDocTemplate&, CKeyHandler&) { found = true; });
    return found ? m_eventString : QString();
}
