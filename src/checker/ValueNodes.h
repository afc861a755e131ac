#pragma once

#include "checker/ObjectModel.h"

#include <QStringList>

class CHtmlArrayOM;

// The values of the script model: what an evaluation yields and what the
// parsers make of literals. The checker follows types, not values, so a
// result node carries a default value (a number with empty text, an empty
// string, false) and only its class matters. The built-in properties and
// methods of strings and dates exist once per check in shared lists, built
// by the first string or date node and emptied by FreeObjectModel.

// The base of every node that can stand in an expression.
class CValueOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CValueOM)

public:
    CValueOM() = default;
    explicit CValueOM(PositionRecord position)
        : CObjectModel(position)
    {
    }
};

// A number, kept as text: the literal as written, the decimal form of a
// hexadecimal or octal literal or an array length, or empty for a result.
class CNumberOM : public CValueOM {
    OBJECT_MODEL_CLASS(CNumberOM)

public:
    CNumberOM() = default;
    CNumberOM(QStringView text, PositionRecord position);
    const QString& Text() const noexcept { return m_text; }
    CObjectModel* Evaluate(bool& reported) override;

protected:
    void SetText(const QString& text) { m_text = text; }

private:
    QString m_text;
};

// The step "1" of a VBScript For loop without Step.
class CConstNumberOM : public CNumberOM {
    OBJECT_MODEL_CLASS(CConstNumberOM)

public:
    CConstNumberOM() = default;
    CConstNumberOM(PositionRecord position, QStringView text);
};

// A hexadecimal literal, held as the decimal text of its 32-bit value.
class CNumberHexOM : public CNumberOM {
    OBJECT_MODEL_CLASS(CNumberHexOM)

public:
    CNumberHexOM() = default;
    CNumberHexOM(QStringView text, PositionRecord position);
};

// An octal literal, held as the decimal text of its 32-bit value.
class CNumberOctOM : public CNumberOM {
    OBJECT_MODEL_CLASS(CNumberOctOM)

public:
    CNumberOctOM() = default;
    CNumberOctOM(QStringView text, PositionRecord position);
};

// The length of an array, counted afresh at each evaluation.
class CHtmlArrayLengthOM : public CNumberOM {
    OBJECT_MODEL_CLASS(CHtmlArrayLengthOM)

public:
    explicit CHtmlArrayLengthOM(CHtmlArrayOM* array);
    CObjectModel* Evaluate(bool& reported) override;

private:
    CHtmlArrayOM* m_array; // not owned
};

// A string. Its members and methods are first those of the shared String lists.
class CStringOM : public CValueOM {
    OBJECT_MODEL_CLASS(CStringOM)

public:
    explicit CStringOM(int kind = 1);
    CStringOM(QStringView text, PositionRecord position);
    explicit CStringOM(PositionRecord position);
    // The text as the literal was written, quotes included.
    const QString& Text() const noexcept { return m_text; }
    // The text without the quotes a literal was written in: what an array
    // element is looked up by.
    QStringView Value() const noexcept;
    CObjectModel* FindMember(QStringView name, NameCompare compare) override;
    CObjectModel* FindMethod(QStringView name, NameCompare compare) override;
    CObjectModel* Evaluate(bool& reported) override;

private:
    QString m_text;
};

// A date. Its methods are first those of the shared Date list.
class CDateOM : public CValueOM {
    OBJECT_MODEL_CLASS(CDateOM)

public:
    explicit CDateOM(int kind = 1);
    explicit CDateOM(PositionRecord position);
    CObjectModel* FindMethod(QStringView name, NameCompare compare) override;
    CObjectModel* Evaluate(bool& reported) override;
};

// The object named "Date" with its own methods parse and UTC.
class CStaticDateOM : public CValueOM {
    OBJECT_MODEL_CLASS(CStaticDateOM)

public:
    CStaticDateOM();
};

class CBooleanOM : public CValueOM {
    OBJECT_MODEL_CLASS(CBooleanOM)

public:
    explicit CBooleanOM(int kind = 1);
    CBooleanOM(PositionRecord position, bool value);
    bool Value() const noexcept { return m_value; }
    CObjectModel* Evaluate(bool& reported) override;

private:
    bool m_value = false;
};

// The values of the JavaScript new-expressions of Array and Object and of
// Empty and Null: nodes of their class and nothing more.
class CArrayOM : public CValueOM {
    OBJECT_MODEL_CLASS(CArrayOM)

public:
    CObjectModel* Evaluate(bool& reported) override;
};

class CObjectOM : public CValueOM {
    OBJECT_MODEL_CLASS(CObjectOM)

public:
    CObjectModel* Evaluate(bool& reported) override;
};

class CEmptyOM : public CValueOM {
    OBJECT_MODEL_CLASS(CEmptyOM)

public:
    CEmptyOM() = default;
    explicit CEmptyOM(PositionRecord position)
        : CValueOM(position)
    {
    }
    CObjectModel* Evaluate(bool& reported) override;
};

class CNullOM : public CValueOM {
    OBJECT_MODEL_CLASS(CNullOM)

public:
    CNullOM() = default;
    explicit CNullOM(PositionRecord position)
        : CValueOM(position)
    {
    }
    CObjectModel* Evaluate(bool& reported) override;
};

// A built-in method: its parameter names (under which a call's arguments
// become variables of the method) and the class names of the values they
// expect. A method whose body is running is "executing"; a call of it then
// does nothing, which stops recursion. A plain method has no result.
class CMethodOM : public CValueOM {
    OBJECT_MODEL_CLASS(CMethodOM)

public:
    CMethodOM();
    explicit CMethodOM(PositionRecord position);
    // The value of the member "functionResult" (none for a built-in method).
    CObjectModel* Evaluate(bool& reported) override;
    void AddArgument(const QString& name, const QString& typeName);
    const QStringList& FormalNames() const noexcept { return m_formalNames; }
    const QStringList& FormalTypes() const noexcept { return m_formalTypes; }
    bool IsExecuting() const noexcept { return m_executing; }
    void SetExecuting(bool executing) noexcept { m_executing = executing; }

private:
    QStringList m_formalNames;
    QStringList m_formalTypes; // parallel to the names
    bool m_executing = false;
};

// A built-in method whose call yields a new node of its result class.
class CMethodNewObjectOM : public CMethodOM {
    OBJECT_MODEL_CLASS(CMethodNewObjectOM)

public:
    explicit CMethodNewObjectOM(const platform::RuntimeClass& resultClass);
    CObjectModel* Evaluate(bool& reported) override;

private:
    const platform::RuntimeClass& m_resultClass;
};

// Makes a built-in method: with a result class a CMethodNewObjectOM, without
// one a CMethodOM; the arguments as (name, class name) pairs.
CMethodOM* NewBuiltInMethod(const QString& name, const platform::RuntimeClass* resultClass,
    std::initializer_list<std::pair<QStringView, QStringView>> arguments = {});

// Empties the shared String and Date lists (their nodes stay in the node list).
void ClearSharedValueLists();
