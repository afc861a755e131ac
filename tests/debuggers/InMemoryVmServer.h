/*
 * Plain data holders behind the VM debug interfaces: getters return public members that a test
 * fills in directly, and most lists are handed out through MakeVmEnumerator. Fields describe
 * types, with CClass and CMethod owning the fields under them. CInstance, CArray and CValue hold
 * the data that those types describe. A CFrame ties a method's frame object to a code position and
 * to its caller, a CThread points at its current frame, and groups and the process list what lies
 * below them. CMethod, CThread and CProcess are each given the shared log when they are made.
 */
#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// A VM debug server held in memory: the tests build its classes, methods,
// frames, threads and groups by hand and raise its events in the exact
// order a case needs. Every command the session gives the VM is written to
// one shared log ("go main", "rangeStep main 0-3", "break", "suspend
// main", "breakpoint Hello.main 4"), so that a test reads what was asked.
namespace fakevm {

using Log = std::shared_ptr<QStringList>;

// Virtual inheritance lets a derived class that also implements another field interface share one
// IVmField base, so that the getters here answer for both, provided that interface derives from it
// virtually too.
class CField : public virtual IVmField {
public:
    CField(QString name, unsigned kind, VmFieldPtr type = nullptr)
        : name(std::move(name))
        , kind(kind)
        , type(std::move(type))
    {
    }
    std::optional<QString> Name() override { return name; }
    unsigned Kind() override { return kind; }
    VmFieldPtr Type() override { return type; }
    // Null for a field that was never added to a class, and also once that class is gone.
    std::shared_ptr<IVmClassField> ContainingClass() override { return owner.lock(); }

    QString name;
    unsigned kind;
    VmFieldPtr type;
    // Weak because the class holds its members strongly: a shared pointer back would form a cycle
    // and neither would be freed.
    std::weak_ptr<IVmClassField> owner;
};

// The primitive type of the name ("int").
std::shared_ptr<CField> PrimitiveType(const QString& name);

class CArrayType final : public CField, public IVmArrayField {
public:
    // An array type has no name of its own, yet Name() still returns a filled optional, holding an
    // empty string.
    explicit CArrayType(VmFieldPtr element)
        : CField(QString(), VmFieldKind::Array)
        , element(std::move(element))
    {
    }
    VmFieldPtr ElementType() override { return element; }
    VmFieldPtr element;
};

// The filter behind CClass::Fields and CMethod::Fields. It returns a new vector, so an enumerator
// made from the result does not see fields added afterwards.
std::vector<VmFieldPtr> Matching(const std::vector<VmFieldPtr>& fields, unsigned kindMask);

// Must be owned by a shared_ptr before Type() or Add() is called, since shared_from_this throws
// std::bad_weak_ptr otherwise. Create it with std::make_shared, not on the stack.
class CClass final : public CField, public IVmClassField, public std::enable_shared_from_this<CClass> {
public:
    explicit CClass(QString name)
        : CField(std::move(name), VmFieldKind::Class)
    {
    }
    // A class is its own type. This replaces the stored pointer of CField, which stays null here
    // because a shared pointer to itself would keep the class alive for good.
    VmFieldPtr Type() override { return shared_from_this(); }
    // Only the kind mask selects; the other two arguments are ignored.
    std::shared_ptr<VmFieldEnumerator> Fields(unsigned kindMask, unsigned, const QString&) override
    {
        return MakeVmEnumerator(Matching(members, kindMask));
    }
    std::optional<QString> ClassName() override { return name; }
    // Adds a field or method that names this class as its own.
    template <class T> std::shared_ptr<T> Add(std::shared_ptr<T> member)
    {
        // A member belongs to one class at a time: adding it to a second one moves its owner but
        // leaves it in the first one's list.
        member->owner = std::static_pointer_cast<IVmClassField>(shared_from_this());
        members.push_back(member);
        // Handed back with its own type, so that a test can create a CMethod in the call and go on
        // to fill its variables.
        return member;
    }
    std::vector<VmFieldPtr> members;
};

class CMethod final : public CField, public IVmMethodField {
public:
    CMethod(QString name, std::vector<CVmLineEntry> lines, Log log)
        : CField(std::move(name), VmFieldKind::Method)
        , lines(std::move(lines))
        , log(std::move(log))
    {
    }
    // Lists the method's variables, where the same call on a class lists its members.
    std::shared_ptr<VmFieldEnumerator> Fields(unsigned kindMask, unsigned, const QString&) override
    {
        return MakeVmEnumerator(Matching(variables, kindMask));
    }
    bool SetBreakpoint(std::uint16_t codePosition) override;
    std::shared_ptr<IVmEnumerator<CVmLineEntry>> LineTable() override { return MakeVmEnumerator(lines); }

    std::vector<VmFieldPtr> variables;
    std::vector<CVmLineEntry> lines;
    Log log;
};

// Value() reads the public member at each call, so a test can change a value between two stops
// without building a new object.
class CValue final : public IVmValueObject {
public:
    CValue(VmFieldPtr type, VmPrimitive value)
        : type(std::move(type))
        , value(value)
    {
    }
    VmFieldPtr Type() override { return type; }
    VmPrimitive Value() override { return value; }
    VmFieldPtr type;
    VmPrimitive value;
};

// An object, or a method's frame object: the values of its type's fields.
class CInstance final : public IVmContainerObject {
public:
    explicit CInstance(VmFieldPtr type)
        : type(std::move(type))
    {
    }
    VmFieldPtr Type() override { return type; }
    VmObjectPtr FieldObject(const VmFieldPtr& field) override;
    VmFieldPtr type;
    // Keyed by the address of the field, not by its name: two fields both called "i" keep separate
    // values. The map does not keep its keys alive, so the class or method that owns a field has
    // to outlive its use here.
    std::map<IVmField*, VmObjectPtr> values;
};

class CArray final : public IVmArrayObject {
public:
    explicit CArray(VmFieldPtr type)
        : type(std::move(type))
    {
    }
    VmFieldPtr Type() override { return type; }
    std::shared_ptr<IVmEnumerator<VmObjectPtr>> ElementObjects() override
    {
        return MakeVmEnumerator(elements);
    }
    std::optional<std::int32_t> Size() override { return std::int32_t(elements.size()); }
    std::shared_ptr<IVmEnumerator<VmPrimitive>> ElementValues() override;
    VmFieldPtr type;
    std::vector<VmObjectPtr> elements; // value objects for a primitive array
};

// A primitive array of the values.
std::shared_ptr<CArray> PrimitiveArray(const QString& typeName, const std::vector<VmPrimitive>& values);

class CFrame final : public IVmStackFrame {
public:
    // The caller is passed in, so a stack is built from the outermost frame inwards: first main's
    // frame with a null caller, then the frame of the method it called.
    CFrame(std::shared_ptr<CInstance> methodObject, std::uint16_t position,
        std::shared_ptr<IVmStackFrame> caller)
        : methodObject(std::move(methodObject))
        , position(position)
        , caller(std::move(caller))
    {
    }
    std::shared_ptr<IVmStackFrame> CallingFrame() override { return caller; }
    std::shared_ptr<IVmContainerObject> MethodObject() override { return methodObject; }
    std::optional<std::uint16_t> CodePosition() override { return position; }
    std::shared_ptr<CInstance> methodObject;
    std::uint16_t position;
    std::shared_ptr<IVmStackFrame> caller;
};

// Threads and child groups are set by the test. Nothing here keeps this list in step with
// CThread::group, so each side has to be filled on its own.
class CGroup final : public IVmThreadGroup {
public:
    explicit CGroup(QString name)
        : name(std::move(name))
    {
    }
    std::optional<QString> Name() override { return name; }
    std::shared_ptr<IVmEnumerator<VmThreadPtr>> Threads() override { return MakeVmEnumerator(threads); }
    std::shared_ptr<IVmEnumerator<VmGroupPtr>> ChildGroups() override { return MakeVmEnumerator(children); }
    QString name;
    std::vector<VmThreadPtr> threads;
    std::vector<VmGroupPtr> children;
};

class CThread final : public IVmThread {
public:
    CThread(QString name, Log log)
        : name(std::move(name))
        , log(std::move(log))
    {
    }
    std::optional<QString> Name() override { return name; }
    std::shared_ptr<IVmStackFrame> CurrentFrame() override { return frame; }
    VmGroupPtr Group() override { return group; }
    bool Go() override;
    bool StepOut() override;
    bool RangeStep(std::uint16_t start, std::uint16_t end) override;
    bool RangeStepIn(std::uint16_t start, std::uint16_t end) override;
    bool Suspend() override;
    QString name;
    Log log;
    // Null until a test sets it, and then returned as it is; moving the thread to another place
    // means assigning a new frame.
    std::shared_ptr<IVmStackFrame> frame;
    VmGroupPtr group;
};

class CProcess final : public IVmProcess {
public:
    CProcess(pid_t pid, Log log)
        : pid(pid)
        , log(std::move(log))
    {
    }
    pid_t ProcessId() override { return pid; }
    bool RegisterCallback(std::shared_ptr<IVmProcessCallback> registered) override;
    bool Detach() override;
    bool Break() override;
    std::shared_ptr<IVmEnumerator<VmGroupPtr>> ThreadGroups() override { return MakeVmEnumerator(groups); }
    pid_t pid;
    Log log;
    // Shared, so a registered callback stays alive for as long as the process holds it; compare
    // the plain pointer in CDebugManager.
    std::shared_ptr<IVmProcessCallback> callback;
    std::vector<VmGroupPtr> groups;
};

// Unlike CThread and CProcess it is given no log.
class CDebugManager final : public IVmDebugManager {
public:
    bool RegisterCallback(IVmDebugManagerCallback* registered) override;
    bool Detach() override;
    // An empty list still counts as an answer: the optional is filled even when no options were
    // set.
    std::optional<QStringList> LaunchOptions() override { return options; }
    bool RequestCreateEvent(const QString& processName, pid_t processId) override;

    // Reports a VM process to the registered callback.
    void Report(const std::shared_ptr<IVmProcess>& process);

    // Not owned: whoever registers has to stay alive for as long as this pointer may be used.
    IVmDebugManagerCallback* callback = nullptr;
    QStringList options;
    bool refuseCallback = false;
    bool refuseRequests = false;
    std::vector<std::pair<QString, pid_t>> requests;
    int detaches = 0;
};

} // namespace fakevm
