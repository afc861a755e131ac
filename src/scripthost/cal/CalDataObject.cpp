/*
 * Stores named values for the script engines and answers their dispatch calls: a name is first
 * turned into an identifier, then Invoke puts, calls or reads the member that has it. Members stay
 * in one vector once created, and a delete only empties and hides them, so identifiers and the
 * indexes in the name table stay valid. WalkCalPath follows dotted names through nested objects; a
 * scope's Store uses it to note a path before putting a value there, and Restore later works
 * through these notes. A resource object is the same store filled late, from the hook that lookups
 * by name run first.
 */
#include "scripthost/cal/CalDataObject.h"

#include "engines/runtime/StackGuard.h"
#include "scripthost/cal/CalMessages.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The engines' own "Out of stack space" (28); each gives its text for it.
constexpr HResult OutOfStackSpace = static_cast<HResult>(0x800A001C);

// Goes by the class of the object alone and does not tell whether a call will succeed; Invoke
// finds that out by trying. A value that holds no object casts to null and gives false.
bool IsScriptFunction(const Variant& value)
{
    return dynamic_cast<ScriptObjectDispatch*>(value.DispatchValue()) != nullptr;
}

} // namespace

DispatchRef<CCALDataObject> CCALDataObject::Create()
{
    return DispatchRef<CCALDataObject>(new CCALDataObject);
}

// The result points into m_members and is good only until a member is added, which may move them.
// Deleted members are found too, so callers check the flag.
CCALDataObject::Member* CCALDataObject::Find(QStringView name, NameFlags flags)
{
    if (flags & NameCaseSensitive) {
        const auto found = m_byName.find(name);
        return found == m_byName.end() ? nullptr : &m_members[found->second];
    }
    // Without the case flag the first match in creation order wins: with both "Name" and "name"
    // present, the older one answers.
    for (Member& member : m_members) {
        if (QStringView(member.name).compare(name, Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

CCALDataObject::Member* CCALDataObject::FindId(DispId id)
{
    for (Member& member : m_members) {
        if (member.id == id)
            return &member;
    }
    return nullptr;
}

std::optional<DispId> CCALDataObject::GetDispId(QStringView name, NameFlags flags)
{
    BeforeLookup();
    if (Member* member = Find(name, flags)) {
        // With NameEnsure a deleted member gives its old identifier but stays hidden until a put
        // clears the flag.
        if (!member->deleted || (flags & NameEnsure))
            return member->id;
        return std::nullopt;
    }
    if (!(flags & NameEnsure))
        return std::nullopt;
    while (FindId(m_nextId))
        ++m_nextId;
    // The size before the push is the index the new member gets. It stays right because members
    // are never erased or reordered.
    m_byName.emplace(name.toString(), m_members.size());
    m_members.push_back({ name.toString(), m_nextId, Variant(), false });
    return m_nextId++;
}

std::optional<DispId> CCALDataObject::GetIdOfName(QStringView name)
{
    return GetDispId(name, NameCaseInsensitive);
}

QString CCALDataObject::GetNameOfId(DispId id)
{
    const Member* member = FindId(id);
    return member && !member->deleted ? member->name : QString();
}

void CCALDataObject::DeleteMemberByName(QStringView name, NameFlags flags)
{
    BeforeLookup();
    if (Member* member = Find(name, flags)) {
        member->value.Clear();
        member->deleted = true;
    }
}

std::optional<DispId> CCALDataObject::GetNextDispId(DispId id)
{
    std::size_t next = 0;
    // A deleted member still marks its place, so a script can delete the current member and go on
    // enumerating. An unknown identifier leaves next past the end, which ends the enumeration.
    if (id != DISPID_STARTENUM) {
        while (next < m_members.size() && m_members[next].id != id)
            ++next;
        ++next;
    }
    for (; next < m_members.size(); ++next) {
        if (!m_members[next].deleted)
            return m_members[next].id;
    }
    return std::nullopt;
}

HResult CCALDataObject::CallMember(Member& member, DispParams& params, Variant* result, ExcepInfo* exception)
{
    Dispatch* function = member.value.DispatchValue();
    // A number or a text called with arguments is what a script's own
    // variable would be: a type mismatch, not a missing member.
    if (!function)
        return member.value.BaseType() == VT_DISPATCH ? DISP_E_MEMBERNOTFOUND : DISP_E_TYPEMISMATCH;
    // A data object called as a function runs its first member, which may
    // be the object itself: such a loop has no script frame in it for an
    // engine to count, so it is stopped here.
    if (engines::StackNearlyFull()) {
        if (exception)
            *exception = ExcepInfo { 0, {}, {}, OutOfStackSpace };
        return DISP_E_EXCEPTION;
    }
    // The member's function runs with this object as its `this`, as a
    // method of a script's own object would.
    DispParams withThis = params;
    // Named arguments stand first in args, so `this` goes to the front of both lists to keep them
    // paired. The copy is changed, not the caller's params, and a `this` the caller passed itself
    // is kept.
    if (std::find(params.namedArgs.begin(), params.namedArgs.end(), DISPID_THIS) == params.namedArgs.end()) {
        withThis.args.insert(withThis.args.begin(), Variant(DispatchPtr(this)));
        withThis.namedArgs.insert(withThis.namedArgs.begin(), DISPID_THIS);
    }
    // The function may overwrite or delete the very member that holds it; this reference keeps it
    // alive until the call returns.
    const DispatchPtr keep(function);
    return function->Invoke(DISPID_VALUE, DISPATCH_METHOD, withThis, result, exception);
}

HResult CCALDataObject::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    Member* member = FindId(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // Puts are tested first, so flags that combine a put with other bits act as a put. A put also
    // brings a deleted member back under its old identifier.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (params.Count() != 1)
            return DISP_E_PARAMNOTOPTIONAL;
        member->value = params.args[0].Resolved();
        member->deleted = false;
        return S_OK;
    }
    // A method call without arguments on a plain value is no call here but a read further down: a
    // member holding 5 answers 5. With one argument the same member goes to CallMember and gives a
    // type mismatch.
    if ((flags & DISPATCH_METHOD) && (params.Count() > 0 || IsScriptFunction(member->value))) {
        if (member->deleted)
            return DISP_E_MEMBERNOTFOUND;
        const HResult code = CallMember(*member, params, result, exception);
        // Engines may ask for a call or a read in one request. When the object turns out not to be
        // callable and no arguments were given, the request goes on as a read and returns the
        // object itself.
        if (code != DISP_E_MEMBERNOTFOUND || !(flags & DISPATCH_PROPERTYGET) || params.Count() > 0)
            return code;
        // Found again: what the call ran may have added members, which
        // moves them.
        member = FindId(id);
    }
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
        if (params.Count() > 0)
            return E_INVALIDARG;
        if (result)
            *result = member->deleted ? Variant() : member->value;
        return S_OK;
    }
    return E_FAIL;
}

Variant CCALDataObject::Value(QStringView name)
{
    const std::optional<DispId> id = GetDispId(name, NameCaseSensitive);
    if (!id)
        return {};
    const Member* member = FindId(*id);
    return member->deleted ? Variant() : member->value;
}

void CCALDataObject::SetValue(QStringView name, const Variant& value)
{
    // NameEnsure makes GetDispId return an identifier in every case, so it is used unchecked. The
    // lookup also fills a resource object before the put, so its program cannot overwrite this
    // value later.
    const DispId id = *GetDispId(name, NameCaseSensitive | NameEnsure);
    Member* member = FindId(id);
    member->value = value.Resolved();
    member->deleted = false;
}

CCALPathEnd WalkCalPath(CCALDataObject& root, const QString& path, bool ensure)
{
    QStringList parts = path.split(u'.');
    // For "a.b.c" the loop walks "a" and "b", and "c" is left as the last component. A name
    // without dots walks nothing and ends at the root.
    CCALPathEnd end { DispatchRef<CCALDataObject>(&root), parts.takeLast(), {} };
    qsizetype walked = -1; // the length of the path up to and with the current part
    for (const QString& part : std::as_const(parts)) {
        // The 1 stands for the dot before each part, and the start at -1 makes up for the first
        // part, which has none. In "a.b.c" walked is 1 after "a" and 3 after "b", so a block there
        // reports "a.b".
        walked += 1 + part.size();
        const std::optional<DispId> id
            = end.holder->GetDispId(part, NameCaseSensitive | (ensure ? NameEnsure : 0));
        // A null holder with an empty blocked path means that the path is only missing; Store
        // relies on this difference to create it afterwards.
        if (!id)
            return { {}, end.last, {} };
        Variant value = end.holder->Value(part);
        if (value.IsEmpty()) {
            auto created = CCALDataObject::Create();
            end.holder->SetValue(part, Variant(DispatchPtr(created)));
            value = Variant(DispatchPtr(created));
        }
        auto* next = dynamic_cast<CCALDataObject*>(value.DispatchValue());
        if (!next)
            return { {}, end.last, path.left(walked) };
        // Assigning may release the former holder; value still holds a reference to the next
        // object at this point.
        end.holder = DispatchRef<CCALDataObject>(next);
    }
    return end;
}

QString CalPathBlockedMessage(const QString& name, const CCALPathEnd& end)
{
    return CalPathThroughValue.toString().arg(name, end.blocked);
}

// ---- Scopes.

CCALScope::CCALScope(CCALScope* parent, DispatchRef<CCALDataObject> target)
    : m_parent(parent)
    , m_target(std::move(target))
{
}

namespace {

// The name path of setValueEx: leading dots choose the root.
QString ScopedPath(const QString& name, bool& rooted)
{
    // The longest run of dots is tested first, since "...x" also starts with "..". So "...x"
    // becomes "__this.x", "..x" becomes "__global.x", and ".x" is plain "x" and not rooted.
    rooted = true;
    if (name.startsWith(u"..."_s))
        return u"__this."_s + name.mid(3);
    if (name.startsWith(u".."_s))
        return u"__global."_s + name.mid(2);
    rooted = false;
    if (name.startsWith(u'.'))
        return name.mid(1);
    return name;
}

} // namespace

bool CCALScope::IsRecorded(QString name) const
{
    // Tries the name and then each shorter path above it: with "a" recorded, "a.b.c" is found at
    // the third try. The name is taken by value because it is cut down here.
    for (;;) {
        if (m_recorded.contains(name))
            return true;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            return false;
        name.truncate(dot);
    }
}

std::optional<QString> CCALScope::Store(CCALDataObject& data, const QString& name, const Variant& value)
{
    if (m_target) {
        const bool global = name.startsWith(u".."_s) && !name.startsWith(u"..."_s);
        const QString path = global ? u"__global."_s + name.mid(2)
            : name.startsWith(u'.') ? name.mid(1)
                                    : name;
        // With a target only names with exactly two leading dots go to the context's data; missing
        // objects on the way are created at once, as there is nothing to save.
        const CCALPathEnd end = WalkCalPath(global ? data : *m_target, path, true);
        if (!end.holder)
            return CalPathBlockedMessage(name, end);
        end.holder->SetValue(end.last, value);
        return std::nullopt;
    }
    bool rooted = false;
    const QString path = ScopedPath(name, rooted);
    // The first walk creates no missing members, so that what gets saved is the state before this
    // store.
    CCALPathEnd end = WalkCalPath(data, path, false);
    if (!end.blocked.isEmpty())
        return CalPathBlockedMessage(name, end);
    // Rooted names and names starting with "__" are not saved, so they outlast the scope. A name
    // already recorded is skipped, or the scope's own earlier value would be saved as the former
    // one.
    if (!rooted && !path.startsWith(u"__"_s) && !IsRecorded(name)) {
        m_recorded << name;
        const bool readable = end.holder && end.holder.get() != &data;
        m_saved.push_back({ path, readable ? end.holder->Value(end.last) : Variant() });
    }
    // Storing "a.b" where "a" is missing saves an empty value for "a.b", and only now creates "a".
    // Restore then deletes "b" and leaves the object "a" in place.
    if (!end.holder)
        end = WalkCalPath(data, path, true);
    if (!end.holder)
        return CalPathBlockedMessage(name, end);
    end.holder->SetValue(end.last, value);
    return std::nullopt;
}

void CCALScope::Restore(CCALDataObject& data)
{
    for (const Saved& saved : m_saved) {
        const CCALPathEnd end = WalkCalPath(data, saved.path, true);
        // The script may since have put a number where the path went: there
        // is no member left to restore under it.
        if (!end.holder)
            continue;
        // An empty saved value stands for no value to put back, so the member is deleted instead
        // of being set to empty.
        if (!saved.value.IsEmpty() && !saved.value.IsMissing())
            end.holder->SetValue(end.last, saved.value);
        else
            end.holder->DeleteMember(end.last);
    }
    // A second Restore finds nothing to do.
    m_saved.clear();
}

// ---- Resource objects.

DispatchRef<CCALResource> CCALResource::Create(std::function<void(CCALResource&)> evaluate)
{
    return DispatchRef<CCALResource>(new CCALResource(std::move(evaluate)));
}

void CCALResource::BeforeLookup()
{
    // Once the function has run, or when none was given, the object acts as a plain data object.
    if (!m_evaluate)
        return;
    // Emptied first: the resource program's own lookups must not run it again.
    const std::function<void(CCALResource&)> evaluate = std::move(m_evaluate);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly. The
    // local copy keeps the function alive while it runs.
    m_evaluate = nullptr;
    evaluate(*this);
}
