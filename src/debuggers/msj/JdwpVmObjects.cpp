/*
 * Answers questions about a Java VM's classes, objects, frames, threads and thread groups by
 * asking the VM over JDWP. Objects here hold the shared CJdwpVm and the ids of what they stand
 * for; a question becomes a lambda passed to CJdwpVm::Call, which brings back plain data, and the
 * caller then turns ids into server objects through ClassOf, MethodOf, ThreadOf, GroupOf and
 * ObjectOf. The lambdas capture copies of ids, not the object, because they may run after the
 * caller stopped waiting. Names, members, variables and line tables are kept after the first
 * answer, and a failed request leaves them unset so that the next call asks again. Values, array
 * lengths, frames and group children are read afresh on each call.
 */
#include "debuggers/msj/JdwpVmObjects.h"

#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATypeLoaders.h"
#include "debuggers/jdwp/JPDAValues.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "debuggers/msj/JdwpVm.h"
#include "debuggers/msj/JdwpVmRequests.h"

#include <limits>

using namespace Qt::StringLiterals;
namespace Request = JdwpVmRequest;

namespace {

// JDWP command sets and commands. A command number means something only within its set: 6 is
// GetValues in the reference type set and Frames in the thread set.
constexpr quint8 VirtualMachineSet = 1;
constexpr quint8 TopLevelThreadGroupsCommand = 5;
constexpr quint8 ReferenceTypeSet = 2;
constexpr quint8 GetValuesCommand = 6;
constexpr quint8 ThreadReferenceSet = 11;
constexpr quint8 FramesCommand = 6;
constexpr quint8 ThreadGroupReferenceSet = 12;
constexpr quint8 ChildrenCommand = 3;
// The static access flag of the class file format. FieldObject passes on this bit alone, since it
// only has to tell static fields from instance fields.
constexpr int StaticModifier = 0x8;
// Step depths as CJdwpVm::Step takes them.
constexpr int StepInto = 0;
constexpr int StepOver = 1;

// Reads a count and then that many ids, leaving the reader just behind them, so lists that follow
// each other in one reply are read by calling this repeatedly. A zero or negative count gives an
// empty list. A failed read ends the loop with the ids read so far; a caller that must not take a
// partial list checks reader.Failed(), as Children does.
std::vector<CJPDAObjectID> ReadObjectIDs(CJdwpReader& reader)
{
    std::vector<CJPDAObjectID> ids;
    for (int count = reader.I32(); count > 0 && !reader.Failed(); --count) {
        CJPDAObjectID id;
        if (!id.ReadFrom(reader))
            break;
        ids.push_back(std::move(id));
    }
    return ids;
}

// Keeps the order of the fields. One shared bit between kind and mask is enough, a mask of 0
// matches nothing, and an empty name matches every name.
template <class T>
std::vector<T> Matching(const std::vector<T>& fields, unsigned kindMask, const QString& name)
{
    std::vector<T> matching;
    for (const T& field : fields) {
        if ((field->Kind() & kindMask) != 0 && (name.isEmpty() || field->Name() == name))
            matching.push_back(field);
    }
    return matching;
}

// A code index as a code position of 16 bits; nothing past them.
std::optional<std::uint16_t> CodePositionOf(quint64 index)
{
    // A plain cast would wrap 65536 to 0 and so name a real position. 65535 is the highest index
    // that passes.
    if (index > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return std::uint16_t(index);
}

} // namespace

// Goes by the first character alone: "[I" is an array, "Ljava/lang/String;" an object, "I" a
// primitive. An empty signature gives 0, which no kind mask matches, so a type that could not be
// found is never selected by kind.
unsigned KindOfSignature(const QString& signature)
{
    if (signature.startsWith(u'['))
        return VmFieldKind::Array;
    if (signature.startsWith(u'L'))
        return VmFieldKind::Object;
    return signature.isEmpty() ? 0 : VmFieldKind::Primitive;
}

// The tag decides which C++ type the result holds, and the casts matter: a Java char must arrive
// as char16_t and a short as int16_t, though both have 16 bits. A tag that is not one of the eight
// primitive types gives the empty state.
VmPrimitive PrimitiveOf(const CJPDAValue& value)
{
    switch (value.tag) {
    case JdwpTag::Boolean:
        return value.bits != 0;
    case JdwpTag::Byte:
        return std::int8_t(value.SignedBits());
    case JdwpTag::Char:
        return char16_t(value.bits);
    case JdwpTag::Double:
        return value.AsDouble();
    case JdwpTag::Float:
        return value.AsFloat();
    case JdwpTag::Int:
        return std::int32_t(value.SignedBits());
    case JdwpTag::Long:
        return std::int64_t(value.SignedBits());
    case JdwpTag::Short:
        return std::int16_t(value.SignedBits());
    default:
        return std::monostate();
    }
}

std::optional<QString> CJdwpVmPrimitiveType::Name()
{
    switch (m_tag) {
    case JdwpTag::Boolean:
        return u"boolean"_s;
    case JdwpTag::Byte:
        return u"byte"_s;
    case JdwpTag::Char:
        return u"char"_s;
    case JdwpTag::Double:
        return u"double"_s;
    case JdwpTag::Float:
        return u"float"_s;
    case JdwpTag::Int:
        return u"int"_s;
    case JdwpTag::Long:
        return u"long"_s;
    case JdwpTag::Short:
        return u"short"_s;
    default:
        return std::nullopt;
    }
}

CJdwpVmArrayType::CJdwpVmArrayType(std::shared_ptr<CJdwpVm> vm, QString signature)
    : m_vm(std::move(vm))
    , m_signature(std::move(signature))
{
}

// Works inwards through the element types: "[[I" asks "[I", which asks "I" and gets "int", so the
// names come back as "int[]" and then "int[][]". If the innermost type has no name, neither has
// the array.
std::optional<QString> CJdwpVmArrayType::Name()
{
    const VmFieldPtr element = ElementType();
    const std::optional<QString> elementName = element ? element->Name() : std::nullopt;
    return elementName ? std::optional(*elementName + u"[]"_s) : std::nullopt;
}

// Dropping the first bracket leaves the signature of the element, which for "[[I" is again an
// array type.
VmFieldPtr CJdwpVmArrayType::ElementType()
{
    return m_vm->TypeOfSignature(m_signature.mid(1));
}

CJdwpVmClass::CJdwpVmClass(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID classID, QString signature)
    : m_vm(std::move(vm))
    , m_classID(std::move(classID))
    , m_signature(std::move(signature))
{
}

// The signature may be empty at first, because a method looks up its class by id alone. It is then
// fetched here and kept. A failed request stores an empty string again, so the next call retries;
// a null class id is never asked for.
std::optional<QString> CJdwpVmClass::ClassName()
{
    if (m_signature.isEmpty() && !m_classID.IsNull()) {
        const CJPDAObjectID id = m_classID;
        m_signature = m_vm->Call<QString>([id](CJPDASession& session) -> std::optional<QString> {
                              const CJPDAClassReference* loaded = LoadClassByID(session, id);
                              return loaded ? std::optional(loaded->signature) : std::nullopt;
                          })
                          .value_or(QString());
    }
    if (m_signature.isEmpty())
        return std::nullopt;
    return ClassNameOfSignature(m_signature);
}

// Returns null when the members could not be loaded, which differs from an empty enumerator for a
// class with no matching member. The second argument is not used.
std::shared_ptr<VmFieldEnumerator> CJdwpVmClass::Fields(unsigned kindMask, unsigned, const QString& name)
{
    LoadMembers();
    if (!m_members)
        return nullptr;
    return MakeVmEnumerator(Matching(*m_members, kindMask, name));
}

// Fills m_members once, with the data fields first and the methods after them. The work on the
// connection thread only collects plain records; the field and method objects are made afterwards
// by the caller, because MethodOf uses the VM's object cache, which does not belong to the
// connection thread.
void CJdwpVmClass::LoadMembers()
{
    // Carries either a field or a method. The two have different id types, so the id travels as
    // raw bytes and is read back into the right type below.
    struct CMember {
        bool method;
        QByteArray id;
        QString name;
        QString signature;
        int modifiers;
    };
    if (m_members || m_classID.IsNull())
        return;
    const CJPDAObjectID id = m_classID;
    const std::optional<std::vector<CMember>> members = m_vm->Call<
        std::vector<CMember>>([id](CJPDASession& session) -> std::optional<std::vector<CMember>> {
        CJPDAClassReference* loaded = LoadClassByID(session, id);
        if (!loaded)
            return std::nullopt;
        // Fields and methods are loaded into the class first; the loops below only copy what is
        // there.
        LoadFields(session, *loaded);
        LoadMethods(session, *loaded);
        std::vector<CMember> found;
        for (const CJPDAField& field : loaded->fields)
            found.push_back({ false, field.fieldID.Bytes(), field.name, field.signature, field.modifiers });
        for (const std::unique_ptr<CJPDAMethod>& method : loaded->methods)
            found.push_back(
                { true, method->methodID.Bytes(), method->name, method->signature, method->modifiers });
        return found;
    });
    if (!members)
        return;
    // Set only after the request succeeded. An emplaced but empty list would count as loaded and
    // stop later calls from asking again.
    m_members.emplace();
    // Needs this object to be owned by a shared_ptr already, so LoadMembers must not be called
    // from the constructor.
    const std::shared_ptr<CJdwpVmClass> self = shared_from_this();
    for (const CMember& member : *members) {
        if (member.method) {
            CJPDAMethodID methodID;
            CJdwpReader reader(member.id, 0);
            methodID.ReadFrom(reader);
            m_members->push_back(m_vm->MethodOf(m_classID, methodID));
        } else {
            CJPDAFieldID fieldID;
            CJdwpReader reader(member.id, 0);
            fieldID.ReadFrom(reader);
            m_members->push_back(std::make_shared<CJdwpVmDataField>(
                m_vm, self, std::move(fieldID), member.name, member.signature, member.modifiers));
        }
    }
}

// The owner is held weakly because the class holds its fields strongly in m_members; a strong
// pointer back would keep both alive for good.
CJdwpVmDataField::CJdwpVmDataField(std::shared_ptr<CJdwpVm> vm, std::weak_ptr<CJdwpVmClass> owner,
    CJPDAFieldID fieldID, QString name, QString signature, int modifiers)
    : m_vm(std::move(vm))
    , m_owner(std::move(owner))
    , m_fieldID(std::move(fieldID))
    , m_name(std::move(name))
    , m_signature(std::move(signature))
    , m_modifiers(modifiers)
{
}

// Holds only the kind of the type. Unlike a variable, a data field has no this, parameter or local
// role in its kind.
unsigned CJdwpVmDataField::Kind()
{
    return KindOfSignature(m_signature);
}

VmFieldPtr CJdwpVmDataField::Type()
{
    return m_vm->TypeOfSignature(m_signature);
}

// The kind is passed in, not worked out here, because the role part depends on the method's
// argument count, which the variable does not know.
CJdwpVmVariable::CJdwpVmVariable(
    std::shared_ptr<CJdwpVm> vm, std::weak_ptr<CJdwpVmClass> owner, CJPDAVariable variable, unsigned kind)
    : m_vm(std::move(vm))
    , m_owner(std::move(owner))
    , m_variable(std::move(variable))
    , m_kind(kind)
{
}

VmFieldPtr CJdwpVmVariable::Type()
{
    return m_vm->TypeOfSignature(m_variable.signature);
}

// The info must not be null, as the methods here use it without a check. Without a scope index the
// object stands for the whole method and lists all its variables; with one it lists only those in
// scope at that code index.
CJdwpVmMethod::CJdwpVmMethod(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID classID, CJPDAMethodID methodID,
    std::shared_ptr<CInfo> info, std::optional<quint64> scopeIndex)
    : m_vm(std::move(vm))
    , m_classID(std::move(classID))
    , m_methodID(std::move(methodID))
    , m_info(std::move(info))
    , m_scopeIndex(scopeIndex)
{
}

// The new object shares m_info with this one, so a name, variable table or line table loaded
// through either is there for both, and stepping through a method does not fetch them again at
// each stop.
std::shared_ptr<CJdwpVmMethod> CJdwpVmMethod::InScopeAt(quint64 index)
{
    return std::make_shared<CJdwpVmMethod>(m_vm, m_classID, m_methodID, m_info, index);
}

// Looks the class up by id, so a method needs no pointer to the class that may hold it in
// m_members. The empty signature is filled in by ClassName when it is first needed.
std::shared_ptr<IVmClassField> CJdwpVmMethod::ContainingClass()
{
    return m_vm->ClassOf(m_classID, QString());
}

// An empty name marks the info as not loaded yet. Returns false when the call failed or the class
// has no such method.
bool CJdwpVmMethod::LoadInfo()
{
    if (!m_info->name.isEmpty())
        return true;
    const CJPDAObjectID classID = m_classID;
    const CJPDAMethodID methodID = m_methodID;
    const std::optional<CInfo> info
        = m_vm->Call<CInfo>([classID, methodID](CJPDASession& session) -> std::optional<CInfo> {
              CJPDAClassReference* loaded = LoadClassByID(session, classID);
              const CJPDAMethod* method = loaded ? FindMethodByID(session, *loaded, methodID) : nullptr;
              if (!method)
                  return std::nullopt;
              return CInfo { method->name, method->signature, method->modifiers, std::nullopt, std::nullopt };
          });
    if (!info)
        return false;
    // Copies the three values one by one. Assigning the whole record would wipe variables and
    // lines that another call may already have stored in the shared info.
    m_info->name = info->name;
    m_info->signature = info->signature;
    m_info->modifiers = info->modifiers;
    return true;
}

std::optional<QString> CJdwpVmMethod::Name()
{
    return LoadInfo() ? std::optional(m_info->name) : std::nullopt;
}

// Loads the variable table once and gives each variable a kind made of its role and the kind of
// its type. On failure the table stays unset, which Fields reports as null.
void CJdwpVmMethod::LoadVariables()
{
    struct CTable {
        std::vector<CJPDAVariable> variables;
        int argumentCount = 0;
    };
    if (m_info->variables)
        return;
    const CJPDAObjectID classID = m_classID;
    const CJPDAMethodID methodID = m_methodID;
    const std::optional<CTable> table
        = m_vm->Call<CTable>([classID, methodID](CJPDASession& session) -> std::optional<CTable> {
              CJPDAClassReference* loaded = LoadClassByID(session, classID);
              CJPDAMethod* method = loaded ? FindMethodByID(session, *loaded, methodID) : nullptr;
              if (!method)
                  return std::nullopt;
              LoadVariableTable(session, *method);
              return CTable { method->variables, method->argumentCount };
          });
    if (!table)
        return;
    auto& variables = m_info->variables.emplace();
    for (const CJPDAVariable& variable : table->variables) {
        // The name is tested before the slot, since a slot below the argument count would
        // otherwise make "this" a parameter. With an argument count of 3, slot 2 is a parameter
        // and slot 3 a local.
        const bool isThis = variable.name == u"this"_s;
        const unsigned role = isThis               ? VmFieldKind::This
            : variable.slot < table->argumentCount ? VmFieldKind::Parameter
                                                   : VmFieldKind::Local;
        variables.push_back(std::make_shared<CJdwpVmVariable>(
            m_vm, m_vm->ClassOf(m_classID, QString()), variable, role | KindOfSignature(variable.signature)));
    }
}

std::shared_ptr<VmFieldEnumerator> CJdwpVmMethod::Fields(unsigned kindMask, unsigned, const QString& name)
{
    LoadVariables();
    if (!m_info->variables)
        return nullptr;
    std::vector<VmFieldPtr> fields;
    for (const std::shared_ptr<CJdwpVmVariable>& variable : *m_info->variables) {
        const unsigned kind = variable->Kind();
        // A variable's kind has two parts, in the low byte and in the byte above it, and the mask
        // must meet both. For example, kind 0x0201 with mask 0x0101 agrees in the low byte but not
        // in the upper one and is left out. A mask with bits in only one of the bytes selects
        // nothing.
        const bool selected = (kind & kindMask & 0xff) != 0 && (kind & kindMask & 0xff00) != 0;
        if (selected && (!m_scopeIndex || IsVariableInScope(variable->Variable(), qint64(*m_scopeIndex))))
            fields.push_back(variable);
    }
    // The kinds were tested above, so the full mask lets every field through and only the name
    // still filters.
    return MakeVmEnumerator(Matching(fields, ~0u, name));
}

bool CJdwpVmMethod::SetBreakpoint(std::uint16_t codePosition)
{
    return m_vm->SetBreakpoint(m_classID, m_methodID, codePosition);
}

// The rows are kept in the info shared with the scoped copies of this method. Null means the table
// could not be read, and the next call tries again.
std::shared_ptr<IVmEnumerator<CVmLineEntry>> CJdwpVmMethod::LineTable()
{
    if (!m_info->lines) {
        const CJPDAObjectID classID = m_classID;
        const CJPDAMethodID methodID = m_methodID;
        const auto rows = m_vm->Call<std::vector<CVmLineEntry>>(
            [classID, methodID](CJPDASession& session) -> std::optional<std::vector<CVmLineEntry>> {
                CJPDAClassReference* loaded = LoadClassByID(session, classID);
                CJPDAMethod* method = loaded ? FindMethodByID(session, *loaded, methodID) : nullptr;
                if (!method)
                    return std::nullopt;
                LoadLineTable(session, *method);
                // Rows past the 16 bits of a code position or a line are left out.
                std::vector<CVmLineEntry> table;
                for (const CJPDALineEntry& row : method->lines) {
                    // A negative code index turns into a huge unsigned number here and is dropped
                    // along with the others past 65535. Lines must lie between 1 and 65535.
                    const std::optional<std::uint16_t> position = CodePositionOf(quint64(row.codeIndex));
                    if (position && row.line > 0 && row.line <= std::numeric_limits<std::uint16_t>::max())
                        table.push_back({ *position, std::uint16_t(row.line) });
                }
                return table;
            });
        if (!rows)
            return nullptr;
        m_info->lines = *rows;
    }
    return MakeVmEnumerator(*m_info->lines);
}

CJdwpVmInstance::CJdwpVmInstance(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID objectID)
    : m_vm(std::move(vm))
    , m_objectID(std::move(objectID))
{
}

// The signature comes with the same answer and is passed on, so that the class need not ask for it
// later.
VmFieldPtr CJdwpVmInstance::Type()
{
    const CJPDAObjectID object = m_objectID;
    const auto found = m_vm->Call<std::pair<CJPDAObjectID, QString>>(
        [object](CJPDASession& session) -> std::optional<std::pair<CJPDAObjectID, QString>> {
            const CJPDAClassReference* loaded = ObjectClass(session, object);
            return loaded ? std::optional(std::pair(loaded->classID, loaded->signature)) : std::nullopt;
        });
    return found ? m_vm->ClassOf(found->first, found->second) : nullptr;
}

// Reads one field of this object. Gives null for a field that is not a data field, for one whose
// class object is gone, for a failed request, and for a field that holds a null reference, so a
// caller cannot tell these apart.
VmObjectPtr CJdwpVmInstance::FieldObject(const VmFieldPtr& field)
{
    const auto data = std::dynamic_pointer_cast<CJdwpVmDataField>(field);
    const std::shared_ptr<IVmClassField> owner = data ? data->ContainingClass() : nullptr;
    if (!owner)
        return nullptr;
    const CJPDAObjectID object = m_objectID;
    const CJPDAObjectID classID = std::static_pointer_cast<CJdwpVmClass>(owner)->ClassID();
    // A full description of the field, captured by value below so that the pointer given to
    // ObjectValues stays valid while the work runs.
    const CJPDAField described { data->FieldID(), data->Name().value_or(QString()), data->Signature(),
        data->IsStatic() ? StaticModifier : 0 };
    const std::optional<CJPDAValue> value = m_vm->Call<CJPDAValue>(
        [object, classID, described](CJPDASession& session) -> std::optional<CJPDAValue> {
            // An instance field is read from the object. A static field belongs to the class, so
            // its request names the class that declares it.
            if (!described.IsStatic()) {
                const auto values = ObjectValues(session, object, { &described });
                return values && values->size() == 1 ? std::optional(values->front()) : std::nullopt;
            }
            CJPDAPacket request = ObjectPacket(ReferenceTypeSet, GetValuesCommand, classID);
            CJdwpWriter body;
            // The body after the class id is the number of fields, here one, followed by their
            // ids. The reply has the same shape: a count, which must be 1, and then tagged values.
            body.I32(1);
            described.fieldID.WriteTo(body);
            request.data += body.Data();
            const auto reply = Request::Ask(session, request);
            if (!reply)
                return std::nullopt;
            CJdwpReader reader(reply->packet);
            CJPDAValue read;
            if (reader.I32() != 1 || !read.ReadTagged(reader))
                return std::nullopt;
            return read;
        });
    return value ? m_vm->ObjectOf(*value) : nullptr;
}

CJdwpVmArray::CJdwpVmArray(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID objectID)
    : m_vm(std::move(vm))
    , m_objectID(std::move(objectID))
{
}

// An object never changes its class, so the signature is asked for once. An empty string means the
// request failed, and the next call tries again.
QString CJdwpVmArray::Signature()
{
    if (!m_signature) {
        const CJPDAObjectID object = m_objectID;
        m_signature = m_vm->Call<QString>([object](CJPDASession& session) -> std::optional<QString> {
            const CJPDAClassReference* loaded = ObjectClass(session, object);
            return loaded ? std::optional(loaded->signature) : std::nullopt;
        });
    }
    return m_signature.value_or(QString());
}

VmFieldPtr CJdwpVmArray::Type()
{
    return m_vm->TypeOfSignature(Signature());
}

std::optional<std::int32_t> CJdwpVmArray::Size()
{
    const CJPDAObjectID object = m_objectID;
    return m_vm->Call<std::int32_t>([object](CJPDASession& session) -> std::optional<std::int32_t> {
        return ArrayLength(session, object);
    });
}

// Fetches the whole array in one piece, so a large array costs a large reply.
std::optional<std::vector<CJPDAValue>> CJdwpVmArray::Elements()
{
    const CJPDAObjectID object = m_objectID;
    return m_vm->Call<std::vector<CJPDAValue>>(
        [object](CJPDASession& session) -> std::optional<std::vector<CJPDAValue>> {
            const std::optional<int> length = ArrayLength(session, object);
            if (!length)
                return std::nullopt;
            // An empty array is a success with no elements, not a failure, and needs no request
            // for values.
            return *length == 0 ? std::vector<CJPDAValue>() : ArrayValues(session, object, 0, *length);
        });
}

// Null references stay in the list as null entries, so an entry's position is still its array
// index.
std::shared_ptr<IVmEnumerator<VmObjectPtr>> CJdwpVmArray::ElementObjects()
{
    const std::optional<std::vector<CJPDAValue>> elements = Elements();
    if (!elements)
        return nullptr;
    std::vector<VmObjectPtr> objects;
    objects.reserve(elements->size());
    for (const CJPDAValue& element : *elements)
        objects.push_back(m_vm->ObjectOf(element));
    return MakeVmEnumerator(std::move(objects));
}

std::shared_ptr<IVmEnumerator<VmPrimitive>> CJdwpVmArray::ElementValues()
{
    // Tests the element type before any elements are fetched. "[I" leaves "I" and goes on; "[[I"
    // leaves "[I" and "[Ljava/lang/String;" leaves an object type, and both give null. So does a
    // signature that could not be read.
    if (KindOfSignature(Signature().mid(1)) != VmFieldKind::Primitive)
        return nullptr;
    const std::optional<std::vector<CJPDAValue>> elements = Elements();
    if (!elements)
        return nullptr;
    std::vector<VmPrimitive> values;
    values.reserve(elements->size());
    for (const CJPDAValue& element : *elements)
        values.push_back(PrimitiveOf(element));
    return MakeVmEnumerator(std::move(values));
}

CJdwpVmFrameObject::CJdwpVmFrameObject(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID thread, CJPDAFrameID frame,
    std::shared_ptr<CJdwpVmMethod> method)
    : m_vm(std::move(vm))
    , m_thread(std::move(thread))
    , m_frame(std::move(frame))
    , m_method(std::move(method))
{
}

// Reads a variable of this frame; a field that is not a variable gives null. JDWP frame ids hold
// only while the thread stays suspended, so this must be used before the VM resumes.
VmObjectPtr CJdwpVmFrameObject::FieldObject(const VmFieldPtr& field)
{
    const auto variable = std::dynamic_pointer_cast<CJdwpVmVariable>(field);
    if (!variable)
        return nullptr;
    const bool isThis = (variable->Kind() & VmFieldKind::This) != 0;
    const CJPDAObjectID thread = m_thread;
    const CJPDAFrameID frame = m_frame;
    const CJPDAVariable described = variable->Variable();
    const std::optional<CJPDAValue> value = m_vm->Call<CJPDAValue>(
        [thread, frame, described, isThis](CJPDASession& session) -> std::optional<CJPDAValue> {
            // The receiver has a request of its own in JDWP; the other variables are read through
            // their slots.
            if (isThis)
                return FrameThisObject(session, thread, frame);
            const auto values = FrameValues(session, thread, frame, { &described });
            return values && values->size() == 1 ? std::optional(values->front()) : std::nullopt;
        });
    return value ? m_vm->ObjectOf(*value) : nullptr;
}

CJdwpVmFrame::CJdwpVmFrame(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID thread, CJPDAFrameID frame,
    CJPDAObjectID classID, CJPDAMethodID methodID, quint64 index, std::shared_ptr<IVmStackFrame> caller)
    : m_vm(std::move(vm))
    , m_thread(std::move(thread))
    , m_frame(std::move(frame))
    , m_classID(std::move(classID))
    , m_methodID(std::move(methodID))
    , m_index(index)
    , m_caller(std::move(caller))
{
}

// Each call makes a new object, with the method narrowed to this frame's code index, so its fields
// are just the variables in scope where the frame stands.
std::shared_ptr<IVmContainerObject> CJdwpVmFrame::MethodObject()
{
    return std::make_shared<CJdwpVmFrameObject>(
        m_vm, m_thread, m_frame, m_vm->MethodOf(m_classID, m_methodID)->InScopeAt(m_index));
}

// Empty when the frame's index does not fit into 16 bits.
std::optional<std::uint16_t> CJdwpVmFrame::CodePosition()
{
    return CodePositionOf(m_index);
}

CJdwpVmThread::CJdwpVmThread(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID threadID)
    : m_vm(std::move(vm))
    , m_threadID(std::move(threadID))
{
}

std::optional<QString> CJdwpVmThread::Name()
{
    const CJPDAObjectID thread = m_threadID;
    return m_vm->Call<QString>(
        [thread](CJPDASession& session) -> std::optional<QString> { return ThreadName(session, thread); });
}

// Reads the whole stack in one request and returns the innermost frame, from which the others are
// reached as callers. Null means either a failed request or a thread without frames. JDWP answers
// this only for a suspended thread.
std::shared_ptr<IVmStackFrame> CJdwpVmThread::CurrentFrame()
{
    struct CFrameData {
        CJPDAFrameID frame;
        CJPDALocation location;
    };
    const CJPDAObjectID thread = m_threadID;
    const auto frames = m_vm->Call<std::vector<CFrameData>>(
        [thread](CJPDASession& session) -> std::optional<std::vector<CFrameData>> {
            CJPDAPacket request = ObjectPacket(ThreadReferenceSet, FramesCommand, thread);
            CJdwpWriter range;
            // Start at frame 0, with a length of -1, which in JDWP means all remaining frames.
            range.I32(0);
            range.I32(-1);
            request.data += range.Data();
            const auto reply = Request::Ask(session, request);
            if (!reply)
                return std::nullopt;
            CJdwpReader reader(reply->packet);
            std::vector<CFrameData> read(std::size_t(std::max(reader.I32(), 0)));
            for (CFrameData& frame : read) {
                // A reply that ends early gives no stack at all, as a shortened one would look
                // complete.
                if (!frame.frame.ReadFrom(reader) || !frame.location.ReadFrom(reader))
                    return std::nullopt;
            }
            return read;
        });
    if (!frames)
        return nullptr;
    std::shared_ptr<IVmStackFrame> caller;
    // JDWP lists the innermost frame first, but a frame needs its caller when it is made, so the
    // list is walked backwards. For frames 0, 1 and 2, frame 2 is made without a caller, 1 gets 2,
    // 0 gets 1, and 0 is returned.
    for (auto frame = frames->rbegin(); frame != frames->rend(); ++frame)
        caller = std::make_shared<CJdwpVmFrame>(m_vm, m_threadID, frame->frame, frame->location.classID,
            frame->location.methodID, frame->location.index, caller);
    return caller;
}

VmGroupPtr CJdwpVmThread::Group()
{
    const CJPDAObjectID thread = m_threadID;
    const auto group
        = m_vm->Call<CJPDAObjectID>([thread](CJPDASession& session) -> std::optional<CJPDAObjectID> {
              return ThreadGroupOf(session, thread);
          });
    // A null id means the thread has no group, which gives the same null result as a failed
    // request.
    return group && !group->IsNull() ? m_vm->GroupOf(*group) : nullptr;
}

// Resumes the whole VM, not just this thread. The result only says that the request was made,
// since Resume reports nothing back.
bool CJdwpVmThread::Go()
{
    m_vm->Resume();
    return true;
}

bool CJdwpVmThread::StepOut()
{
    return m_vm->Step(m_threadID, 0, std::nullopt);
}

// Steps over: calls made from the range run through without stopping. The 16-bit positions are
// widened to the 64-bit code indexes that JDWP uses.
bool CJdwpVmThread::RangeStep(std::uint16_t start, std::uint16_t end)
{
    return m_vm->Step(m_threadID, StepOver, std::pair<quint64, quint64>(start, end));
}

// Differs from RangeStep only in the depth, which lets the step enter a method called from the
// range.
bool CJdwpVmThread::RangeStepIn(std::uint16_t start, std::uint16_t end)
{
    return m_vm->Step(m_threadID, StepInto, std::pair<quint64, quint64>(start, end));
}

bool CJdwpVmThread::Suspend()
{
    return m_vm->Suspend(m_threadID);
}

CJdwpVmGroup::CJdwpVmGroup(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID groupID)
    : m_vm(std::move(vm))
    , m_groupID(std::move(groupID))
{
}

std::optional<QString> CJdwpVmGroup::Name()
{
    const CJPDAObjectID group = m_groupID;
    return m_vm->Call<QString>(
        [group](CJPDASession& session) -> std::optional<QString> { return ThreadGroupName(session, group); });
}

// One reply carries both lists, so Threads and ChildGroups share this and each uses its half. Each
// of them sends its own request, so their results may show the VM at different moments.
std::optional<CJdwpVmGroup::CChildren> CJdwpVmGroup::Children()
{
    const CJPDAObjectID group = m_groupID;
    return m_vm->Call<CChildren>([group](CJPDASession& session) -> std::optional<CChildren> {
        const auto reply
            = Request::Ask(session, ObjectPacket(ThreadGroupReferenceSet, ChildrenCommand, group));
        if (!reply)
            return std::nullopt;
        CJdwpReader reader(reply->packet);
        CChildren children;
        // The order of these two reads is fixed by the reply: child threads first, then child
        // groups.
        children.threads = ReadObjectIDs(reader);
        children.groups = ReadObjectIDs(reader);
        // A failed read in either list discards both.
        return reader.Failed() ? std::nullopt : std::optional(children);
    });
}

std::shared_ptr<IVmEnumerator<VmThreadPtr>> CJdwpVmGroup::Threads()
{
    const std::optional<CChildren> children = Children();
    if (!children)
        return nullptr;
    std::vector<VmThreadPtr> threads;
    for (const CJPDAObjectID& id : children->threads)
        threads.push_back(m_vm->ThreadOf(id));
    return MakeVmEnumerator(std::move(threads));
}

std::shared_ptr<IVmEnumerator<VmGroupPtr>> CJdwpVmGroup::ChildGroups()
{
    const std::optional<CChildren> children = Children();
    if (!children)
        return nullptr;
    std::vector<VmGroupPtr> groups;
    for (const CJPDAObjectID& id : children->groups)
        groups.push_back(m_vm->GroupOf(id));
    return MakeVmEnumerator(std::move(groups));
}

CJdwpVmProcess::CJdwpVmProcess(std::shared_ptr<CJdwpVm> vm)
    : m_vm(std::move(vm))
{
}

// Dropping the last reference to the process detaches, so the VM runs on without the debugger.
// After an explicit Detach this does nothing.
CJdwpVmProcess::~CJdwpVmProcess()
{
    Detach();
}

pid_t CJdwpVmProcess::ProcessId()
{
    return m_vm->ProcessId();
}

// Refused after Detach, because the VM has been disposed of by then and a callback would be kept
// for nothing.
bool CJdwpVmProcess::RegisterCallback(std::shared_ptr<IVmProcessCallback> callback)
{
    if (m_detached)
        return false;
    m_vm->SetCallback(std::move(callback));
    return true;
}

bool CJdwpVmProcess::Detach()
{
    // The flag is set before Dispose runs, so a second or nested call returns false and the VM is
    // disposed of only once through this object. It is never cleared: a detached process cannot be
    // attached again.
    if (std::exchange(m_detached, true))
        return false;
    m_vm->Dispose();
    return true;
}

bool CJdwpVmProcess::Break()
{
    return !m_detached && m_vm->Break();
}

// The top-level groups are the roots from which ChildGroups and Threads reach the rest. Null means
// the request failed.
std::shared_ptr<IVmEnumerator<VmGroupPtr>> CJdwpVmProcess::ThreadGroups()
{
    const auto groups = m_vm->Call<std::vector<CJPDAObjectID>>(
        [](CJPDASession& session) -> std::optional<std::vector<CJPDAObjectID>> {
            const auto reply
                = Request::Ask(session, CJPDAPacket { VirtualMachineSet, TopLevelThreadGroupsCommand, {} });
            if (!reply)
                return std::nullopt;
            CJdwpReader reader(reply->packet);
            return ReadObjectIDs(reader);
        });
    if (!groups)
        return nullptr;
    std::vector<VmGroupPtr> shown;
    for (const CJPDAObjectID& id : *groups)
        shown.push_back(m_vm->GroupOf(id));
    return MakeVmEnumerator(std::move(shown));
}
