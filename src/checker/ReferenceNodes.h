#pragma once

#include "checker/ValueNodes.h"

// References, declarations and assignments: where Check Syntax finds out
// whether the names of a page's scripts exist. A reference resolves a name,
// a member, an array element or `this` and reports what it cannot find;
// declarations and assignments make variables in the innermost script
// function or, at the top level, on the top window. An assignment hands the
// node of its value to the variable, so later references find members and
// methods on the right kind of value.

// A bare name.
class CGetObjectRefOM : public CValueOM {
    OBJECT_MODEL_CLASS(CGetObjectRefOM)

public:
    CGetObjectRefOM() = default;
    CGetObjectRefOM(QStringView name, PositionRecord position);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;
    // The node of the name, or a new variable of the scope.
    CObjectModel* GetAssignTarget() override;
    // A new array of the name in the scope.
    CObjectModel* CreateArrayReference() override;
    const QString& ReferenceName() const noexcept { return m_name; }

private:
    QString m_name;
};

class CGetThisRefOM;

// A member of an object: `object.name`.
class CGetDotObjectRefOM : public CValueOM {
    OBJECT_MODEL_CLASS(CGetDotObjectRefOM)

public:
    CGetDotObjectRefOM() = default;
    // `this.document`, `this.form` and `this.window` bind at once to the
    // innermost document, form or window open on the context stack.
    CGetDotObjectRefOM(CObjectModel* object, QStringView name, PositionRecord position);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;
    // The member, or a new property of the object.
    CObjectModel* GetAssignTarget() override;
    CObjectModel* CreateArrayReference() override;

private:
    // "document", "form" and "window" resolve outward from the object.
    CObjectModel* ResolveOutward(CObjectModel* object);

    CObjectModel* m_object = nullptr;
    QString m_name;
    CObjectModel* m_boundTarget = nullptr;
};

// An element of an array: `object[index]`, by name or by number.
class CGetIndexedObjectOM : public CValueOM {
    OBJECT_MODEL_CLASS(CGetIndexedObjectOM)

public:
    CGetIndexedObjectOM() = default;
    CGetIndexedObjectOM(PositionRecord position, CObjectModel* object, CObjectModel* index);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;
    CObjectModel* GetAssignTarget() override;

private:
    CObjectModel* Element(bool& reported, bool values);

    CObjectModel* m_object = nullptr;
    CObjectModel* m_index = nullptr;
};

// The word `this`: bound once, while the script is parsed, to what the
// `this` on the context stack stands for.
class CGetThisRefOM : public CValueOM {
    OBJECT_MODEL_CLASS(CGetThisRefOM)

public:
    CGetThisRefOM() = default;
    explicit CGetThisRefOM(PositionRecord position);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;

private:
    CObjectModel* m_boundObject = nullptr;
};

// What `this` stands for while a script of an element is parsed and run.
class CThisOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CThisOM)

public:
    CThisOM();
    explicit CThisOM(CObjectModel* boundObject);
    CObjectModel* Evaluate(bool& reported) override;

private:
    CObjectModel* m_boundObject = nullptr;
};

// A declaration without a value (JavaScript var, VBScript Dim): the node
// itself becomes the member that stands for the name. It acts once.
class CDefineVarOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CDefineVarOM)

public:
    CDefineVarOM() = default;
    CDefineVarOM(QStringView name, PositionRecord position);
    void Execute() override;

protected:
    // Names the node, adds it to the scope and lists it.
    void Declare();
    // False when the node has acted already; marks it as acted.
    bool FirstRun();
    const QString& VariableName() const noexcept { return m_name; }

private:
    QString m_name;
    bool m_done = false;
};

// A JavaScript var with a value: warns about a name defined again and makes
// a variable holding the value.
class CDefineVarAndAssignOM : public CDefineVarOM {
    OBJECT_MODEL_CLASS(CDefineVarAndAssignOM)

public:
    CDefineVarAndAssignOM() = default;
    CDefineVarAndAssignOM(QStringView name, PositionRecord position, CObjectModel* value);
    void Execute() override;

private:
    void WarnRedefinition(bool inFunction);

    CObjectModel* m_value = nullptr;
};

// A VBScript Dim with bounds.
class CDefineArrayVarOM : public CDefineVarOM {
    OBJECT_MODEL_CLASS(CDefineArrayVarOM)

public:
    CDefineArrayVarOM() = default;
    CDefineArrayVarOM(QStringView name, CObjectModel* dimensions, PositionRecord position);
    void Execute() override;

private:
    CObjectModel* m_dimensions = nullptr;
};

// A VBScript ReDim: only its bounds are evaluated.
class CRedefineArrayVarOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CRedefineArrayVarOM)

public:
    CRedefineArrayVarOM() = default;
    CRedefineArrayVarOM(QStringView name, CObjectModel* dimensions, bool preserve, PositionRecord position);
    void Execute() override;

private:
    QString m_name;
    CObjectModel* m_dimensions = nullptr;
    bool m_preserve = false; // not read
};

// A VBScript Erase: nothing to check.
class CEraseOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CEraseOM)

public:
    CEraseOM() = default;
    CEraseOM(QStringView name, PositionRecord position);

private:
    QString m_name;
};

// `target = value`: the value's node becomes the variable's value.
class CAssignOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CAssignOM)

public:
    CAssignOM() = default;
    CAssignOM(PositionRecord position, CObjectModel* target, CObjectModel* value);
    void Execute() override;

protected:
    CObjectModel* m_target = nullptr;
    CObjectModel* m_value = nullptr;
};

// The JavaScript assignments combined with an operator: both sides are
// checked (the target made when missing) and the variable keeps its value.
class CCompoundAssignOM : public CAssignOM {
    OBJECT_MODEL_CLASS(CCompoundAssignOM)

public:
    CCompoundAssignOM() = default;
    CCompoundAssignOM(PositionRecord position, CObjectModel* target, CObjectModel* value)
        : CAssignOM(position, target, value)
    {
    }
    void Execute() override;
};

#define CHECKER_COMPOUND_ASSIGNMENTS(X)                                                                      \
    X(CAssignAddOM)                                                                                          \
    X(CAssignSubtractOM)                                                                                     \
    X(CAssignMultiplyOM)                                                                                     \
    X(CAssignDivideOM)                                                                                       \
    X(CAssignModOM)                                                                                          \
    X(CAssignSHLOM)                                                                                          \
    X(CAssignSHROM)                                                                                          \
    X(CAssignSHRROM)                                                                                         \
    X(CAssignAndOM)                                                                                          \
    X(CAssignOrOM)                                                                                           \
    X(CAssignXOrOM)

#define CHECKER_DECLARE_COMPOUND(Class)                                                                      \
    class Class : public CCompoundAssignOM {                                                                 \
        OBJECT_MODEL_CLASS(Class)                                                                            \
                                                                                                             \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        Class(PositionRecord position, CObjectModel* target, CObjectModel* value)                            \
            : CCompoundAssignOM(position, target, value)                                                     \
        {                                                                                                    \
        }                                                                                                    \
    };
CHECKER_COMPOUND_ASSIGNMENTS(CHECKER_DECLARE_COMPOUND)
#undef CHECKER_DECLARE_COMPOUND
