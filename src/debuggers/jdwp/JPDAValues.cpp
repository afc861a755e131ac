/*
 * Reads values out of the stopped program: locals, fields, array elements, strings, thread names
 * and the result of toString(). Each function builds one request body, passes it to AskVM, which
 * waits for the reply, and decodes the packet with a CJdwpReader. A missing or truncated reply
 * gives an empty optional or a null pointer, so callers can tell it from a real empty value.
 * Static values are the exception: they are cached in the class reference per suspend count, and a
 * failure there looks like an empty list. InvokeToString builds on several of the others and is
 * the one that runs code in the debuggee.
 */
#include "debuggers/jdwp/JPDAValues.h"

#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATypeLoaders.h"

using namespace Qt::StringLiterals;

namespace {

// JDWP numbers commands separately within each command set, so the equal values in the enums below
// do not clash; a command means something only together with its set.
enum : quint8 {
    ReferenceTypeSet = 2,
    ObjectReferenceSet = 9,
    StringReferenceSet = 10,
    ThreadReferenceSet = 11,
    ThreadGroupReferenceSet = 12,
    ArrayReferenceSet = 13,
    StackFrameSet = 16,
};
enum : quint8 { GetValuesCommand = 2 }; // ObjectReference
enum : quint8 { StaticGetValuesCommand = 6 }; // ReferenceType
enum : quint8 { ReferenceTypeCommand = 1, InvokeMethodCommand = 6 }; // ObjectReference
enum : quint8 { ValueCommand = 1 }; // StringReference
enum : quint8 { NameCommand = 1, ThreadGroupCommand = 5 }; // ThreadReference, ThreadGroupReference.Name
enum : quint8 { LengthCommand = 1, ArrayGetValuesCommand = 2 }; // ArrayReference
enum : quint8 { FrameGetValuesCommand = 1, ThisObjectCommand = 3 }; // StackFrame
// Invocation option that resumes just the invoking thread and leaves the others suspended while
// the method runs.
constexpr qint32 InvokeSingleThreaded = 1;
// Decodes a count followed by that many values, each led by its type tag. The result is all or
// nothing: if the count says 3 and the packet ends within the third value, the two good ones are
// discarded, because callers pair values with their request by position.
std::optional<std::vector<CJPDAValue>> ReadTaggedValues(const std::optional<CJPDAReply>& reply)
{
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    const int count = reader.I32();
    std::vector<CJPDAValue> values;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        CJPDAValue value;
        if (!value.ReadTagged(reader))
            return std::nullopt;
        values.push_back(value);
    }
    return reader.Failed() ? std::nullopt : std::optional(std::move(values));
}

// The values of the fields as GetValues of the object or of the class
// returns them.
std::optional<std::vector<CJPDAValue>> FieldValues(CJPDASession& session, quint8 commandSet, quint8 command,
    const CJPDAObjectID& owner, const std::vector<const CJPDAField*>& fields, const QString& className)
{
    // The body is the owner's ID, the number of fields and then the field IDs; the values come
    // back in that same order.
    CJPDAPacket request = ObjectPacket(commandSet, command, owner);
    CJdwpWriter body;
    body.I32(qint32(fields.size()));
    for (const CJPDAField* field : fields)
        field->fieldID.WriteTo(body);
    request.data += body.Data();
    return ReadTaggedValues(AskVM(session, request, className));
}

std::optional<QString> NameOf(CJPDASession& session, quint8 commandSet, const CJPDAObjectID& object)
{
    // Thread and ThreadGroup both have their name under command 1, so the command set alone
    // decides which kind of object is asked.
    const auto reply = AskVM(session, ObjectPacket(commandSet, NameCommand, object), u"CJPDANameFor"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    const QString name = reader.String();
    return reader.Failed() ? std::nullopt : std::optional(name);
}

// The method toString() as the object's class or its nearest superclass
// declares it.
CJPDAMethod* FindToString(CJPDASession& session, CJPDAClassReference* classReference)
{
    // Starting at the object's own class finds the most derived override first. The depth bound
    // ends the walk should the reported superclass chain loop.
    for (int depth = 0; classReference && depth < MaxClassDepth; ++depth) {
        LoadMethods(session, *classReference);
        for (const auto& method : classReference->methods) {
            // The signature is compared too, since an overload such as toString(int) has the same
            // name but cannot be called without arguments.
            if (method->name == u"toString"_s && method->signature == u"()Ljava/lang/String;"_s)
                return method.get();
        }
        classReference = GetSuperclass(session, *classReference);
    }
    return nullptr;
}

} // namespace

std::optional<std::vector<CJPDAValue>> FrameValues(CJPDASession& session, const CJPDAObjectID& thread,
    const CJPDAFrameID& frame, const std::vector<const CJPDAVariable*>& variables)
{
    // The order is fixed by the protocol: thread, frame, count, then a slot and a type tag for
    // each variable. The tag tells the VM how to read the slot, which carries no type of its own.
    CJdwpWriter body;
    thread.WriteTo(body);
    frame.WriteTo(body);
    body.I32(qint32(variables.size()));
    for (const CJPDAVariable* variable : variables) {
        body.I32(variable->slot);
        body.U8(quint8(variable->Tag()));
    }
    return ReadTaggedValues(AskVM(session, { StackFrameSet, FrameGetValuesCommand, body.Data() },
        u"CJPDAStackFrameValuesCommandFor"_s));
}

std::optional<CJPDAValue> FrameThisObject(
    CJPDASession& session, const CJPDAObjectID& thread, const CJPDAFrameID& frame)
{
    CJdwpWriter body;
    thread.WriteTo(body);
    frame.WriteTo(body);
    const auto reply
        = AskVM(session, { StackFrameSet, ThisObjectCommand, body.Data() }, u"CJPDAThisObjectFor"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    CJPDAValue value;
    // A static method has no "this"; the VM then answers with a null object, which is a value and
    // not an empty optional.
    return value.ReadTagged(reader) ? std::optional(value) : std::nullopt;
}

const std::vector<CJPDAValue>& StaticValues(CJPDASession& session, CJPDAClassReference& classReference)
{
    // Statics can change only while the program runs, so the values hold for as long as the
    // suspend count stays the same. The returned reference points into the cache, and its contents
    // are replaced by the first call after the count has changed.
    if (classReference.staticValuesStamp == session.SuspendCount())
        return classReference.staticValues;
    // The field list must be loaded before the static fields can be picked from it.
    LoadFields(session, classReference);
    const auto statics = classReference.Fields(CJPDAClassReference::FieldKind::Static);
    std::optional<std::vector<CJPDAValue>> values;
    // A class without static fields needs no request; it gets an empty list and the stamp.
    if (!statics.empty()) {
        values = FieldValues(session, ReferenceTypeSet, StaticGetValuesCommand, classReference.classID,
            statics, u"CJPDAStaticValuesFor"_s);
    }
    // A failed request is stored as an empty list under the current stamp, so it is not repeated
    // during this stop. Callers that pair values with fields by index must therefore allow for a
    // list shorter than the fields.
    classReference.staticValues = values ? std::move(*values) : std::vector<CJPDAValue>();
    classReference.staticValuesStamp = session.SuspendCount();
    return classReference.staticValues;
}

std::optional<std::vector<CJPDAValue>> ObjectValues(
    CJPDASession& session, const CJPDAObjectID& object, const std::vector<const CJPDAField*>& fields)
{
    if (object.IsNull())
        return std::nullopt;
    return FieldValues(
        session, ObjectReferenceSet, GetValuesCommand, object, fields, u"CJPDAObjectValueCommand"_s);
}

CJPDAClassReference* ObjectClass(CJPDASession& session, const CJPDAObjectID& object)
{
    if (object.IsNull())
        return nullptr;
    const auto reply = AskVM(session, ObjectPacket(ObjectReferenceSet, ReferenceTypeCommand, object),
        u"CJPDAGetClassIDFromObjectIDFor"_s);
    if (!reply)
        return nullptr;
    CJdwpReader reader(reply->packet);
    // The reply starts with a byte for the kind of type (class, interface or array). It is not
    // used, but must be consumed for the class ID to be read from the right place.
    reader.U8();
    CJPDAObjectID classID;
    if (!classID.ReadFrom(reader))
        return nullptr;
    return LoadClassByID(session, classID);
}

std::optional<int> ArrayLength(CJPDASession& session, const CJPDAObjectID& array)
{
    if (array.IsNull())
        return std::nullopt;
    const auto reply
        = AskVM(session, ObjectPacket(ArrayReferenceSet, LengthCommand, array), u"CJPDAArrayValueCommand"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    const int length = reader.I32();
    // Length 0 is a valid answer for an empty array; the empty optional stands for an unknown
    // length.
    return reader.Failed() ? std::nullopt : std::optional(length);
}

std::optional<std::vector<CJPDAValue>> ArrayValues(
    CJPDASession& session, const CJPDAObjectID& array, int first, int count)
{
    // Refused before anything is sent. The upper end is not compared with the array's length here,
    // so callers choose the range from ArrayLength.
    if (array.IsNull() || first < 0 || count < 0)
        return std::nullopt;
    CJPDAPacket request = ObjectPacket(ArrayReferenceSet, ArrayGetValuesCommand, array);
    CJdwpWriter range;
    // The range is a start index and a count, not an end index: 100 and 50 ask for elements 100 to
    // 149.
    range.I32(first);
    range.I32(count);
    request.data += range.Data();
    const auto reply = AskVM(session, request, u"CJPDAGetArrayValues"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    // One tag describes the whole reply. For an int array it is 'I', and every element is then
    // read as a bare int using that tag. In an object array each element repeats its own tag, as
    // its actual kind, such as a string, can differ from its neighbour's.
    const char elementTag = char(reader.U8());
    const int received = reader.I32();
    // Elements of a primitive type come without tags, references with theirs.
    const bool tagged = IsJdwpReferenceTag(elementTag);
    std::vector<CJPDAValue> values;
    for (int i = 0; i < received && !reader.Failed(); ++i) {
        CJPDAValue value;
        if (!(tagged ? value.ReadTagged(reader) : value.ReadUntagged(reader, elementTag)))
            return std::nullopt;
        values.push_back(value);
    }
    // The number of values is what the VM sent, not necessarily the count asked for.
    return reader.Failed() ? std::nullopt : std::optional(std::move(values));
}

std::optional<QString> StringValue(CJPDASession& session, const CJPDAObjectID& string)
{
    if (string.IsNull())
        return std::nullopt;
    const auto reply
        = AskVM(session, ObjectPacket(StringReferenceSet, ValueCommand, string), u"CJPDAStringValueFor"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    const QString text = reader.String();
    // An empty Java string gives an optional that holds an empty text, unlike a null reference or
    // a failed request.
    return reader.Failed() ? std::nullopt : std::optional(text);
}

std::optional<QString> ThreadName(CJPDASession& session, const CJPDAObjectID& thread)
{
    return NameOf(session, ThreadReferenceSet, thread);
}

std::optional<CJPDAObjectID> ThreadGroupOf(CJPDASession& session, const CJPDAObjectID& thread)
{
    const auto reply = AskVM(
        session, ObjectPacket(ThreadReferenceSet, ThreadGroupCommand, thread), u"CJPDAThreadGroupFor"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    CJPDAObjectID group;
    return group.ReadFrom(reader) ? std::optional(group) : std::nullopt;
}

std::optional<QString> ThreadGroupName(CJPDASession& session, const CJPDAObjectID& group)
{
    return NameOf(session, ThreadGroupReferenceSet, group);
}

std::optional<QString> InvokeToString(
    CJPDASession& session, const CJPDAObjectID& object, const CJPDAObjectID& thread)
{
    if (object.IsNull())
        return std::nullopt;
    // JDWP can invoke a method only on a thread suspended by an event, so a running VM is turned
    // away before any request is made.
    if (session.VmRunning()) {
        session.WriteMessage(u"toString() cannot be called while VM is running\r\n"_s);
        return std::nullopt;
    }
    // ObjectClass returns null when the class cannot be found out; FindToString accepts that and
    // finds nothing.
    CJPDAMethod* toString = FindToString(session, ObjectClass(session, object));
    if (!toString)
        return std::nullopt;
    CJPDAPacket request = ObjectPacket(ObjectReferenceSet, InvokeMethodCommand, object);
    CJdwpWriter body;
    thread.WriteTo(body);
    // The class sent is the one that declares the method, because the method ID belongs to it. For
    // an object whose class inherits toString(), that is the superclass where the search ended.
    toString->Owner().classID.WriteTo(body);
    toString->methodID.WriteTo(body);
    // No arguments follow, as toString() takes none; the next word holds the invocation options.
    body.I32(0);
    body.I32(InvokeSingleThreaded);
    request.data += body.Data();
    const auto reply = AskVM(session, request, u"CJPDAToStringValueFor"_s);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    CJPDAValue result;
    CJPDAValue exception;
    // The reply holds the return value and then the exception object, and both are read before
    // either is judged. A null exception ID means the call returned normally.
    if (!result.ReadTagged(reader) || !exception.ReadTagged(reader))
        return std::nullopt;
    if (!exception.objectID.IsNull()) {
        session.WriteMessage(u"toString() threw an exception\r\n"_s);
        return std::nullopt;
    }
    // toString() may itself return null, which is shown as the word null and not treated as a
    // failure.
    if (result.IsNullReference())
        return u"null"_s;
    // The result is only a reference to a string in the VM; a second request fetches its
    // characters.
    return result.IsString() ? StringValue(session, result.objectID) : std::nullopt;
}
