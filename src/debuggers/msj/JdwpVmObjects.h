#pragma once

#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpValue.h"
#include "debuggers/jdwp/JdwpVariable.h"
#include "debuggers/msj/VmDebugInterfaces.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CJdwpVm;

// The objects of the VM debug server over JDWP: each keeps the identifiers
// the VM gave it and asks the VM (through its CJdwpVm) when a caller wants
// to know more. What does not change while the VM runs (names, members,
// line tables) is read once.

// A primitive type ("int").
class CJdwpVmPrimitiveType final : public IVmField {
public:
    explicit CJdwpVmPrimitiveType(char tag)
        : m_tag(tag)
    {
    }
    std::optional<QString> Name() override;
    unsigned Kind() override { return VmFieldKind::Primitive; }
    VmFieldPtr Type() override { return nullptr; }
    std::shared_ptr<IVmClassField> ContainingClass() override { return nullptr; }

private:
    char m_tag;
};

// An array type ("int[]") by its signature ("[I").
class CJdwpVmArrayType final : public IVmArrayField {
public:
    CJdwpVmArrayType(std::shared_ptr<CJdwpVm> vm, QString signature);
    std::optional<QString> Name() override;
    unsigned Kind() override { return VmFieldKind::Array; }
    VmFieldPtr Type() override { return nullptr; }
    std::shared_ptr<IVmClassField> ContainingClass() override { return nullptr; }
    VmFieldPtr ElementType() override;

private:
    std::shared_ptr<CJdwpVm> m_vm;
    QString m_signature;
};

// The kind bits of a value of the signature: object, primitive or array.
unsigned KindOfSignature(const QString& signature);

class CJdwpVmClass final : public IVmClassField, public std::enable_shared_from_this<CJdwpVmClass> {
public:
    CJdwpVmClass(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID classID, QString signature);
    const CJPDAObjectID& ClassID() const noexcept { return m_classID; }
    std::optional<QString> Name() override { return ClassName(); }
    unsigned Kind() override { return VmFieldKind::Class; }
    VmFieldPtr Type() override { return shared_from_this(); }
    std::shared_ptr<IVmClassField> ContainingClass() override { return shared_from_this(); }
    std::shared_ptr<VmFieldEnumerator> Fields(
        unsigned kindMask, unsigned modifierMask, const QString& name) override;
    std::optional<QString> ClassName() override;

private:
    void LoadMembers();

    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_classID;
    QString m_signature;
    std::optional<std::vector<VmFieldPtr>> m_members; // fields, then methods
};

// A field of a class, static or not.
class CJdwpVmDataField final : public IVmField {
public:
    CJdwpVmDataField(std::shared_ptr<CJdwpVm> vm, std::weak_ptr<CJdwpVmClass> owner, CJPDAFieldID fieldID,
        QString name, QString signature, int modifiers);
    std::optional<QString> Name() override { return m_name; }
    unsigned Kind() override;
    VmFieldPtr Type() override;
    std::shared_ptr<IVmClassField> ContainingClass() override { return m_owner.lock(); }

    const CJPDAFieldID& FieldID() const noexcept { return m_fieldID; }
    const QString& Signature() const noexcept { return m_signature; }
    bool IsStatic() const noexcept { return (m_modifiers & 0x8) != 0; }

private:
    std::shared_ptr<CJdwpVm> m_vm;
    std::weak_ptr<CJdwpVmClass> m_owner;
    CJPDAFieldID m_fieldID;
    QString m_name;
    QString m_signature;
    int m_modifiers;
};

// A local variable, a parameter or `this` of a method.
class CJdwpVmVariable final : public IVmField {
public:
    CJdwpVmVariable(std::shared_ptr<CJdwpVm> vm, std::weak_ptr<CJdwpVmClass> owner, CJPDAVariable variable,
        unsigned kind);
    std::optional<QString> Name() override { return m_variable.name; }
    unsigned Kind() override { return m_kind; }
    VmFieldPtr Type() override;
    std::shared_ptr<IVmClassField> ContainingClass() override { return m_owner.lock(); }
    const CJPDAVariable& Variable() const noexcept { return m_variable; }

private:
    std::shared_ptr<CJdwpVm> m_vm;
    std::weak_ptr<CJdwpVmClass> m_owner;
    CJPDAVariable m_variable;
    unsigned m_kind;
};

// A method with its variables and line table. Seen from a frame it lists
// only the variables in scope at the frame's code index.
class CJdwpVmMethod final : public IVmMethodField, public std::enable_shared_from_this<CJdwpVmMethod> {
public:
    struct CInfo {
        QString name;
        QString signature;
        int modifiers = 0;
        std::optional<std::vector<std::shared_ptr<CJdwpVmVariable>>> variables;
        std::optional<std::vector<CVmLineEntry>> lines;
    };
    CJdwpVmMethod(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID classID, CJPDAMethodID methodID,
        std::shared_ptr<CInfo> info, std::optional<quint64> scopeIndex = std::nullopt);
    std::optional<QString> Name() override;
    unsigned Kind() override { return VmFieldKind::Method; }
    VmFieldPtr Type() override { return nullptr; }
    std::shared_ptr<IVmClassField> ContainingClass() override;
    std::shared_ptr<VmFieldEnumerator> Fields(
        unsigned kindMask, unsigned modifierMask, const QString& name) override;
    bool SetBreakpoint(std::uint16_t codePosition) override;
    std::shared_ptr<IVmEnumerator<CVmLineEntry>> LineTable() override;

    // The same method as a frame at the code index sees it.
    std::shared_ptr<CJdwpVmMethod> InScopeAt(quint64 index);
    const CJPDAMethodID& MethodID() const noexcept { return m_methodID; }

private:
    bool LoadInfo();
    void LoadVariables();

    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_classID; // the class holds its methods: they find it through the VM
    CJPDAMethodID m_methodID;
    std::shared_ptr<CInfo> m_info; // shared by the views of one method
    std::optional<quint64> m_scopeIndex;
};

class CJdwpVmValue final : public IVmValueObject {
public:
    CJdwpVmValue(VmFieldPtr type, VmPrimitive value)
        : m_type(std::move(type))
        , m_value(value)
    {
    }
    VmFieldPtr Type() override { return m_type; }
    VmPrimitive Value() override { return m_value; }

private:
    VmFieldPtr m_type;
    VmPrimitive m_value;
};

// The primitive of a JDWP value; nothing for a reference.
VmPrimitive PrimitiveOf(const CJPDAValue& value);

class CJdwpVmInstance final : public IVmContainerObject {
public:
    CJdwpVmInstance(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID objectID);
    VmFieldPtr Type() override;
    VmObjectPtr FieldObject(const VmFieldPtr& field) override;

private:
    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_objectID;
};

class CJdwpVmArray final : public IVmArrayObject {
public:
    CJdwpVmArray(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID objectID);
    VmFieldPtr Type() override;
    std::shared_ptr<IVmEnumerator<VmObjectPtr>> ElementObjects() override;
    std::optional<std::int32_t> Size() override;
    std::shared_ptr<IVmEnumerator<VmPrimitive>> ElementValues() override;

private:
    QString Signature();
    std::optional<std::vector<CJPDAValue>> Elements();

    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_objectID;
    std::optional<QString> m_signature;
};

// A frame's method as an object: its fields are the frame's variables.
class CJdwpVmFrameObject final : public IVmContainerObject {
public:
    CJdwpVmFrameObject(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID thread, CJPDAFrameID frame,
        std::shared_ptr<CJdwpVmMethod> method);
    VmFieldPtr Type() override { return m_method; }
    VmObjectPtr FieldObject(const VmFieldPtr& field) override;

private:
    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_thread;
    CJPDAFrameID m_frame;
    std::shared_ptr<CJdwpVmMethod> m_method;
};

class CJdwpVmFrame final : public IVmStackFrame {
public:
    CJdwpVmFrame(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID thread, CJPDAFrameID frame, CJPDAObjectID classID,
        CJPDAMethodID methodID, quint64 index, std::shared_ptr<IVmStackFrame> caller);
    std::shared_ptr<IVmStackFrame> CallingFrame() override { return m_caller; }
    std::shared_ptr<IVmContainerObject> MethodObject() override;
    std::optional<std::uint16_t> CodePosition() override;

private:
    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_thread;
    CJPDAFrameID m_frame;
    CJPDAObjectID m_classID;
    CJPDAMethodID m_methodID;
    quint64 m_index;
    std::shared_ptr<IVmStackFrame> m_caller;
};

class CJdwpVmThread final : public IVmThread {
public:
    CJdwpVmThread(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID threadID);
    std::optional<QString> Name() override;
    std::shared_ptr<IVmStackFrame> CurrentFrame() override;
    VmGroupPtr Group() override;
    bool Go() override;
    bool StepOut() override;
    bool RangeStep(std::uint16_t start, std::uint16_t end) override;
    bool RangeStepIn(std::uint16_t start, std::uint16_t end) override;
    bool Suspend() override;

private:
    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_threadID;
};

class CJdwpVmGroup final : public IVmThreadGroup {
public:
    CJdwpVmGroup(std::shared_ptr<CJdwpVm> vm, CJPDAObjectID groupID);
    std::optional<QString> Name() override;
    std::shared_ptr<IVmEnumerator<VmThreadPtr>> Threads() override;
    std::shared_ptr<IVmEnumerator<VmGroupPtr>> ChildGroups() override;

private:
    struct CChildren {
        std::vector<CJPDAObjectID> threads;
        std::vector<CJPDAObjectID> groups;
    };
    std::optional<CChildren> Children();

    std::shared_ptr<CJdwpVm> m_vm;
    CJPDAObjectID m_groupID;
};

// The process of one VM; it holds the session's callback until Detach.
class CJdwpVmProcess final : public IVmProcess {
public:
    explicit CJdwpVmProcess(std::shared_ptr<CJdwpVm> vm);
    ~CJdwpVmProcess() override;
    pid_t ProcessId() override;
    bool RegisterCallback(std::shared_ptr<IVmProcessCallback> callback) override;
    bool Detach() override;
    bool Break() override;
    std::shared_ptr<IVmEnumerator<VmGroupPtr>> ThreadGroups() override;

private:
    std::shared_ptr<CJdwpVm> m_vm;
    bool m_detached = false;
};
