#pragma once

#include "platform/RuntimeClass.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <type_traits>
#include <vector>

// The source position of a node: the line of the page and the column (an
// offset from the start of that line). -1 for a node without a position.
struct PositionRecord {
    int line = -1;
    int column = -1;
};

// The language that was being parsed when a node was made.
enum class ScriptLanguage { JavaScript = 0, VBScript = 1 };

// How scripts compare names: JavaScript and the fixed names of the browser
// objects with regard to case, VBScript without.
enum class NameCompare { CaseSensitive, CaseInsensitive };
bool SameName(QStringView a, QStringView b, NameCompare compare) noexcept;

class CObjectModel;

// A node's named members or methods in insertion order. Lookups find the
// first entry of a name; a lookup in a long list goes through an index of
// first positions, built when the list grows long, so a page with thousands
// of globals does not make every reference walk all of them.
class CNamedNodeList {
public:
    CNamedNodeList();
    ~CNamedNodeList();
    CNamedNodeList(const CNamedNodeList&) = delete;
    CNamedNodeList& operator=(const CNamedNodeList&) = delete;

    const std::vector<CObjectModel*>& Nodes() const noexcept { return m_nodes; }
    void Append(CObjectModel* node);
    // Removes the first entry that holds the node; false when none does.
    bool Remove(const CObjectModel* node);
    void Clear();
    // The first entry whose name matches, or null. The names of the listed
    // nodes do not change while they are listed.
    CObjectModel* Find(QStringView name, NameCompare compare) const;

private:
    struct Index;
    void BuildIndex(NameCompare compare) const;

    std::vector<CObjectModel*> m_nodes; // not owned: every node belongs to the node list
    mutable std::unique_ptr<Index> m_index[2]; // by NameCompare; dropped when an entry goes
};

// Declares the class record of a node class; the definition is
// OBJECT_MODEL_CLASS_RECORD(Class, Base) in the class's source file.
#define OBJECT_MODEL_CLASS(Class)                                                                            \
public:                                                                                                      \
    static const platform::RuntimeClass class##Class;                                                        \
    static const platform::RuntimeClass& StaticClass() noexcept                                              \
    {                                                                                                        \
        return class##Class;                                                                                 \
    }                                                                                                        \
    const platform::RuntimeClass& GetRuntimeClass() const override                                           \
    {                                                                                                        \
        return class##Class;                                                                                 \
    }

// A node class made through its class record is made with its constructor
// without arguments; a class without one cannot be made that way.
template <class Node> constexpr auto NodeCreator()
{
    if constexpr (std::is_default_constructible_v<Node> && !std::is_abstract_v<Node>)
        return &platform::CreateRuntimeObject<Node>;
    else
        return static_cast<std::unique_ptr<platform::Object> (*)()>(nullptr);
}

#define OBJECT_MODEL_CLASS_RECORD(Class, Base)                                                               \
    const platform::RuntimeClass Class::class##Class {                                                       \
#Class, platform::RuntimeClass::NotSerializable, &Base::class##Base, NodeCreator < Class>()          \
    };

// A node of the model that Check Syntax builds of one page and its scripts:
// the page, the browser objects, HTML elements, variables, statements,
// operators and values. A node has named members and methods (lists that
// point to nodes without owning them), a kind, a description, a name, the
// language it was made in and a source position. Every node is made with
// NewNode and belongs to the node list of the check, which frees all of them
// at its end (FreeObjectModel); nothing else deletes a node. The virtual
// operations are the lookups, evaluation and checks that the node classes
// specialise. User-interface thread only, during one check.
class CObjectModel : public platform::Object {
    OBJECT_MODEL_CLASS(CObjectModel)

public:
    CObjectModel();
    explicit CObjectModel(PositionRecord position);
    ~CObjectModel() override;
    CObjectModel(const CObjectModel&) = delete;
    CObjectModel& operator=(const CObjectModel&) = delete;

    // ---- members and methods ----
    // Looks the member up as FindMember does and stores its kind (0 when
    // nothing is found).
    virtual CObjectModel* GetMemberKind(QStringView name, int& kind, NameCompare compare);
    // The first member of the name; a variable found while the
    // keep-variable-nodes flag is off yields its value (perhaps null).
    virtual CObjectModel* FindMember(QStringView name, NameCompare compare);
    // A built-in member without a description becomes a "built-in property".
    virtual void AddMember(CObjectModel* node, bool builtIn);
    virtual void ReplaceMember(CObjectModel* oldNode, CObjectModel* newNode);
    virtual CObjectModel* FindMethod(QStringView name, NameCompare compare);
    virtual void AddMethod(CObjectModel* node);

    // ---- arrays ----
    virtual CObjectModel* GetArrayElement(CObjectModel* array, int index);
    virtual CObjectModel* GetMemberElement(QStringView name, int index, NameCompare compare);
    virtual CObjectModel* FindArrayElement(CObjectModel* array, QStringView key, NameCompare compare);
    virtual CObjectModel* FindMemberElement(QStringView name, QStringView key, NameCompare compare);
    virtual CObjectModel* CreateArrayReference();

    // ---- evaluation ----
    virtual void Execute();
    virtual CObjectModel* GetAssignTarget();
    // The node's value. A node reports a problem only while `reported` is
    // false and sets it when it does, so one problem is reported once.
    virtual CObjectModel* Evaluate(bool& reported);
    // Whether name lookups search the node's members (the page, script
    // functions and calls).
    virtual bool IsScope() const;
    // What a lookup that finds this node answers: the node itself, except
    // for a variable, which answers its value unless the lookup asked for
    // the variable (the keep-variable-nodes flag).
    virtual CObjectModel* LookupResult();

    // ---- the end of the check ----
    // Writes the node and, below it, its members and its methods to the
    // output, each node one line, indented by depth; a node written before
    // in this dump becomes a reference line, a hidden one is left out.
    void Dump(int depth, int index);
    // Called on every node still open when the page ends.
    virtual void CheckEnd();

    // ---- fields ----
    const QString& Name() const noexcept { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QString& Description() const noexcept { return m_description; }
    void SetDescription(const QString& description) { m_description = description; }
    int Kind() const noexcept { return m_kind; }
    void SetKind(int kind) noexcept { m_kind = kind; }
    PositionRecord Position() const noexcept { return { m_line, m_column }; }
    int Line() const noexcept { return m_line; }
    int Column() const noexcept { return m_column; }
    void SetPosition(PositionRecord position) noexcept;
    ScriptLanguage Language() const noexcept { return m_language; }
    // The comparison of the node's language.
    NameCompare Compare() const noexcept;
    bool IsHiddenFromDump() const noexcept { return m_hiddenFromDump; }
    void SetHiddenFromDump(bool hidden) noexcept { m_hiddenFromDump = hidden; }
    const std::vector<CObjectModel*>& Members() const noexcept { return m_members.Nodes(); }
    const std::vector<CObjectModel*>& Methods() const noexcept { return m_methods.Nodes(); }

protected:
    // One node that Dump writes below another, with its index.
    struct DumpChild {
        CObjectModel* node;
        int index;
    };
    // What Dump writes below the node, in order: the members (each with its
    // place in the list), then the methods (index 0).
    virtual void AppendDumpChildren(std::vector<DumpChild>& children);
    void ClearMethods() { m_methods.Clear(); }

private:
    CNamedNodeList m_members;
    CNamedNodeList m_methods;
    int m_kind = 1;
    QString m_description;
    bool m_dumped = false;
    bool m_hiddenFromDump = false;
    ScriptLanguage m_language;
    QString m_name;
    int m_line = -1;
    int m_column = -1;
};
