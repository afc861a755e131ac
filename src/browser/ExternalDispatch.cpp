/*
 * Serves a fixed table of named script objects, built once per instance, and a few extra ids that
 * depend on the variant. A caller turns a name into an id with GetIdOfName or GetIdsOfNames and
 * passes that id to Invoke, which hands out the stored object. Viewer instances come from Create
 * with their own parameters source, while SharedExternalObject keeps one instance for each editor
 * variant until ReleaseSharedExternalObjects ends the sharing for good.
 */
#include "browser/ExternalDispatch.h"

#include "platform/automation/AutomationObject.h"

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::DispatchRef;
using platform::DispId;
using platform::HResult;
using platform::Variant;

namespace {

DispatchPtr MakeScriptObject(QStringView className)
{
    return DispatchPtr(platform::AutomationObject::CreateByName(className));
}

// Once released is set it stays set, which tells "not made yet" from "already let go".
struct SharedSlots {
    DispatchRef<CExternalDispatch> webEdit;
    DispatchRef<CExternalDispatch> visualEditor;
    bool released = false;
};

SharedSlots& Shared()
{
    static SharedSlots shared;
    return shared;
}

} // namespace

DispatchRef<CExternalDispatch> CExternalDispatch::Create(BrowserVariant variant, ParametersSource parameters)
{
    return DispatchRef<CExternalDispatch>(new CExternalDispatch(variant, std::move(parameters)));
}

// The objects are made in this order, each a new instance that belongs to no
// running script.
CExternalDispatch::CExternalDispatch(BrowserVariant variant, ParametersSource parameters)
    : m_variant(variant)
    , m_parameters(std::move(parameters))
    , m_slots { {
          { u"Host", HostId, MakeScriptObject(u"CXHost") },
          { u"HelpEngine", HelpEngineId, MakeScriptObject(u"CXHelpEngine") },
          { u"CSharp", CSharpId, MakeScriptObject(u"CXCSharpUtilities") },
          { u"Java", JavaId, MakeScriptObject(u"CXJavaUtilities") },
          { u"File", FileId, MakeScriptObject(u"CXFileUtilities") },
          { u"Browser", BrowserId, MakeScriptObject(u"CXBrowser") },
          { u"Application", ApplicationId, MakeScriptObject(u"CXApplication") },
          { u"XML", XmlId, MakeScriptObject(u"CXHtmlUtilities") },
      } }
{
}

// The result points into this instance's own table and must not outlive it.
const CExternalDispatch::Slot* CExternalDispatch::FindSlot(DispId id) const
{
    for (const Slot& slot : m_slots) {
        if (slot.id == id)
            return &slot;
    }
    return nullptr;
}

// The source is asked anew each time, so the name "parameters" can appear or vanish during the
// object's life.
bool CExternalDispatch::HasParameters() const
{
    return m_variant == BrowserVariant::Viewer && m_parameters && m_parameters() != nullptr;
}

// Names are compared exactly, so "Host" is found and "host" is not.
std::optional<DispId> CExternalDispatch::GetIdOfName(QStringView name)
{
    for (const Slot& slot : m_slots) {
        if (name == QStringView(slot.name))
            return slot.id;
    }
    if (name == u"parameters" && HasParameters())
        return ParametersId;
    return std::nullopt;
}

QString CExternalDispatch::GetNameOfId(DispId id)
{
    if (const Slot* slot = FindSlot(id))
        return QString::fromUtf16(slot->name);
    return id == ParametersId && HasParameters() ? u"parameters"_s : QString();
}

// Every name gets an entry in the same position, even after a failure: "Host" followed by an
// unknown name gives HostId, DISPID_UNKNOWN and the code DISP_E_UNKNOWNNAME.
HResult CExternalDispatch::GetIdsOfNames(std::span<const QString> names, std::vector<DispId>& ids)
{
    ids.clear();
    HResult answer = platform::S_OK;
    for (const QString& name : names) {
        const std::optional<DispId> id = GetIdOfName(name);
        ids.push_back(id.value_or(platform::DISPID_UNKNOWN));
        if (!id)
            answer = platform::DISP_E_UNKNOWNNAME;
    }
    return answer;
}

// Flags and arguments are not looked at: a property read and a call of the
// same name give the same answer, and the answer is always S_OK.
HResult CExternalDispatch::Invoke(
    DispId id, platform::InvokeFlags, platform::DispParams&, Variant* result, platform::ExcepInfo*)
{
    // Reading has no side effects here, so without a place for the result there is nothing to do.
    if (!result)
        return platform::S_OK;
    if (const Slot* slot = FindSlot(id)) {
        *result = slot->object ? Variant(slot->object) : Variant();
    } else if (id == ParametersId && m_variant == BrowserVariant::Viewer) {
        // An id obtained earlier may arrive when the source no longer has parameters; the answer
        // is then the empty value.
        const Variant* parameters = m_parameters ? m_parameters() : nullptr;
        *result = parameters ? *parameters : Variant();
    } else if (id == AmbientUserModeId && m_variant != BrowserVariant::Viewer) {
        *result = Variant(false);
    }
    // An id that no branch took leaves the caller's result as it was.
    return platform::S_OK;
}

// Made on first request for each variant. The answer is null for the viewer and after the release,
// so callers must check it.
DispatchRef<CExternalDispatch> SharedExternalObject(BrowserVariant variant)
{
    SharedSlots& shared = Shared();
    if (variant == BrowserVariant::Viewer || shared.released)
        return {};
    DispatchRef<CExternalDispatch>& slot
        = variant == BrowserVariant::WebEdit ? shared.webEdit : shared.visualEditor;
    if (!slot)
        slot = CExternalDispatch::Create(variant);
    return slot;
}

// Only the shared references are dropped; an object that someone else still holds lives on. The
// flag keeps a late request from making new ones.
void ReleaseSharedExternalObjects()
{
    SharedSlots& shared = Shared();
    shared.webEdit = nullptr;
    shared.visualEditor = nullptr;
    shared.released = true;
}
