/*
 * Plays the part of a debugged virtual machine from memory, so that debugger code can be run
 * without a real one. Thread commands only write a line to the log and answer true, which lets a
 * test compare the commands and their order. Objects and arrays answer from containers that are
 * filled from outside. The manager and the process keep the callback registered with them until
 * they are detached, and Report passes a process on to the manager's callback. The log is written
 * to without a check, so it must be set before any logged command.
 */
#include "InMemoryVmServer.h"

using namespace Qt::StringLiterals;

namespace fakevm {

std::shared_ptr<CField> PrimitiveType(const QString& name)
{
    // One field per name, so that a type is recognised by identity too.
    static std::map<QString, std::shared_ptr<CField>> types;
    // Looking up a new name puts a null entry in the map, and the reference lets the next lines
    // fill that entry. Later calls with the same name return the same object.
    std::shared_ptr<CField>& type = types[name];
    if (!type)
        type = std::make_shared<CField>(name, VmFieldKind::Primitive);
    return type;
}

std::vector<VmFieldPtr> Matching(const std::vector<VmFieldPtr>& fields, unsigned kindMask)
{
    std::vector<VmFieldPtr> matching;
    for (const VmFieldPtr& field : fields) {
        // A field matches when it shares at least one bit with the mask, so a mask of 0 gives an
        // empty list.
        if (field->Kind() & kindMask)
            matching.push_back(field);
    }
    return matching;
}

bool CMethod::SetBreakpoint(std::uint16_t codePosition)
{
    const std::shared_ptr<IVmClassField> owningClass = ContainingClass();
    log->append(
        u"breakpoint %1.%2 %3"_s.arg(owningClass ? *owningClass->Name() : QString(), name).arg(codePosition));
    return true;
}

VmObjectPtr CInstance::FieldObject(const VmFieldPtr& field)
{
    // The lookup goes by the field's address, not its name. A field without a value gives null.
    const auto found = values.find(field.get());
    return found == values.end() ? nullptr : found->second;
}

std::shared_ptr<IVmEnumerator<VmPrimitive>> CArray::ElementValues()
{
    std::vector<VmPrimitive> values;
    for (const VmObjectPtr& element : elements) {
        const auto value = std::dynamic_pointer_cast<IVmValueObject>(element);
        // One element that is null or holds no plain value makes the whole answer null. An empty
        // array still gives an enumerator, with nothing in it.
        if (!value)
            return nullptr;
        values.push_back(value->Value());
    }
    return MakeVmEnumerator(values);
}

std::shared_ptr<CArray> PrimitiveArray(const QString& typeName, const std::vector<VmPrimitive>& values)
{
    const std::shared_ptr<CField> type = PrimitiveType(typeName);
    auto array = std::make_shared<CArray>(std::make_shared<CArrayType>(type));
    for (const VmPrimitive& value : values)
        array->elements.push_back(std::make_shared<CValue>(type, value));
    return array;
}

bool CThread::Go()
{
    log->append(u"go "_s + name);
    return true;
}

bool CThread::StepOut()
{
    log->append(u"stepOut "_s + name);
    return true;
}

bool CThread::RangeStep(std::uint16_t start, std::uint16_t end)
{
    log->append(u"rangeStep %1 %2-%3"_s.arg(name).arg(start).arg(end));
    return true;
}

bool CThread::RangeStepIn(std::uint16_t start, std::uint16_t end)
{
    log->append(u"rangeStepIn %1 %2-%3"_s.arg(name).arg(start).arg(end));
    return true;
}

bool CThread::Suspend()
{
    log->append(u"suspend "_s + name);
    return true;
}

bool CProcess::RegisterCallback(std::shared_ptr<IVmProcessCallback> registered)
{
    callback = std::move(registered);
    return true;
}

bool CProcess::Detach()
{
    log->append(u"detach"_s);
    callback.reset();
    return true;
}

bool CProcess::Break()
{
    log->append(u"break"_s);
    return true;
}

bool CDebugManager::RegisterCallback(IVmDebugManagerCallback* registered)
{
    // A refusal leaves the earlier callback in place. The pointer is not owned, so its object has
    // to live until Detach or another registration.
    if (refuseCallback)
        return false;
    callback = registered;
    return true;
}

bool CDebugManager::Detach()
{
    ++detaches;
    callback = nullptr;
    return true;
}

bool CDebugManager::RequestCreateEvent(const QString& processName, pid_t processId)
{
    // The request is recorded even when it is then refused.
    requests.emplace_back(processName, processId);
    return !refuseRequests;
}

void CDebugManager::Report(const std::shared_ptr<IVmProcess>& process)
{
    if (callback)
        callback->OnProcessCreated(process, nullptr);
}

} // namespace fakevm
