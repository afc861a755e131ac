#pragma once

#include "checker/ValueNodes.h"

// Script functions and calls. A call finds the method it names (on an
// object, on the object of an enclosing with statement or on the window),
// binds its arguments to the method's parameters and evaluates the method;
// for a script function that runs its body once more. A function whose body
// is running is not run again by a call from inside it.

class CFormalArgsOM;

// A JavaScript function or a VBScript Sub or Function. Its parameters and
// locals are its members, so that name lookup finds them while its body
// runs; "functionResult" holds what its last return stored.
class CScriptMethodOM : public CMethodOM {
    OBJECT_MODEL_CLASS(CScriptMethodOM)

public:
    CScriptMethodOM() = default;
    CScriptMethodOM(PositionRecord position, QStringView name, CFormalArgsOM* parameters, CObjectModel* body);
    void Execute() override;
    // Runs the body and answers the function's result.
    CObjectModel* Evaluate(bool& reported) override;
    bool IsScope() const override { return true; }
    // How often the body has run in this check.
    int CallCount() const noexcept { return m_callCount; }

private:
    CObjectModel* m_body = nullptr; // not owned
    bool m_called = false;
    int m_callCount = 0;
};

class CFormalArgsOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CFormalArgsOM)

public:
    CFormalArgsOM() = default;
    CFormalArgsOM(QStringView name, bool byValue);
    void AddName(QStringView name, bool byValue);
    const QStringList& Names() const noexcept { return m_names; }

private:
    QStringList m_names;
    bool m_byValue = true; // of the name added last; not read by the check
};

class CArgsOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CArgsOM)

public:
    CArgsOM() = default;
    explicit CArgsOM(CObjectModel* first);
    void Append(CObjectModel* argument) { m_arguments.push_back(argument); }
    int Count() const noexcept { return int(m_arguments.size()); }
    const std::vector<CObjectModel*>& Arguments() const noexcept { return m_arguments; }
    // The argument at the position evaluated with a fresh reported flag;
    // null when the position holds no node.
    CObjectModel* ArgumentValue(int position);
    void Execute() override;

private:
    std::vector<CObjectModel*> m_arguments; // not owned
};

// The part JavaScript and VBScript calls share.
class CCallBaseOM : public CValueOM {
    OBJECT_MODEL_CLASS(CCallBaseOM)

public:
    CCallBaseOM() = default;
    CCallBaseOM(CObjectModel* object, QStringView name, CArgsOM* arguments, PositionRecord position);
    void Execute() override;
    bool IsScope() const override { return true; }
    const QString& MethodName() const noexcept { return m_name; }

    // The texts a call writes, which differ between the languages.
    struct Texts {
        QStringView calling; // the listing line of a call
        QStringView notInObject; // the method is missing on the object
        QStringView notFound; // the method is missing on the window
    };

protected:
    // Steps 2 to 4 of a call: the method on the object, on the objects of the
    // enclosing with statements, or on the window.
    CObjectModel* EvaluateCall(bool& reported, const Texts& texts);
    // Binds the arguments and evaluates the method (a call from inside a
    // running method, or beyond the budget, does nothing).
    CObjectModel* Invoke(CObjectModel* method, const Texts& texts);

    CObjectModel* m_object = nullptr; // null for a bare call
    QString m_name;
    CArgsOM* m_arguments = nullptr; // not owned
};

class CCallMethodOM : public CCallBaseOM {
    OBJECT_MODEL_CLASS(CCallMethodOM)

public:
    CCallMethodOM() = default;
    CCallMethodOM(CObjectModel* object, QStringView name, CArgsOM* arguments, PositionRecord position);
    CObjectModel* Evaluate(bool& reported) override;
};

// A VBScript name, with or without arguments, and a member access: an
// element of an array when it reads as one, else a call.
class CCallVBMethodOM : public CCallBaseOM {
    OBJECT_MODEL_CLASS(CCallVBMethodOM)

public:
    CCallVBMethodOM() = default;
    CCallVBMethodOM(CObjectModel* object, QStringView name, CArgsOM* arguments, PositionRecord position);
    CObjectModel* Evaluate(bool& reported) override;
    CObjectModel* GetAssignTarget() override;

private:
    // The array element the name with one argument selects, or null; with
    // `values` an element that is a variable yields its value.
    CObjectModel* GetArrayElementOfCall(bool values);
};

class CCallJSBuiltInMethodOM : public CValueOM {
    OBJECT_MODEL_CLASS(CCallJSBuiltInMethodOM)

public:
    CCallJSBuiltInMethodOM() = default;
    CCallJSBuiltInMethodOM(
        QStringView name, CObjectModel* first, CObjectModel* second, PositionRecord position);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;

private:
    CObjectModel* m_first = nullptr;
    CObjectModel* m_second = nullptr;
    QString m_name;
};

class CCallVBBuiltInMethodOM : public CValueOM {
    OBJECT_MODEL_CLASS(CCallVBBuiltInMethodOM)

public:
    CCallVBBuiltInMethodOM() = default;
    CCallVBBuiltInMethodOM(
        QStringView name, CObjectModel* first, CObjectModel* second, PositionRecord position);
    CCallVBBuiltInMethodOM(QStringView name, CObjectModel* first, CObjectModel* second, CObjectModel* third,
        PositionRecord position);
    CCallVBBuiltInMethodOM(QStringView name, CObjectModel* first, CObjectModel* second, CObjectModel* third,
        CObjectModel* fourth, PositionRecord position);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;

private:
    CObjectModel* m_arguments[4] = {};
    QString m_name;
};

// A new-expression of a class that is not built in: a bare call of its name.
class CNewObjectOM : public CValueOM {
    OBJECT_MODEL_CLASS(CNewObjectOM)

public:
    CNewObjectOM() = default;
    CNewObjectOM(PositionRecord position, QStringView className, CArgsOM* arguments);
    void Execute() override;
    CObjectModel* Evaluate(bool& reported) override;

private:
    CCallMethodOM* m_call = nullptr; // not owned
};

// The innermost script function on the context stack, or null.
CScriptMethodOM* InnermostFunction();
// Adds a variable, array or declaration to the innermost script function, or
// to the top window when there is none; answers whether it went to the
// window (a global).
bool AddToScope(CObjectModel* node);
// A number's text read as the C library's atol reads it (empty text: 0).
long long NumberTextValue(QStringView text);
