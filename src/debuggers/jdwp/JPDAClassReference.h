#pragma once

#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpValue.h"
#include "debuggers/jdwp/JdwpVariable.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CJPDAClassReference;
class CJdwpReader;

struct CJPDALineEntry {
    qint64 codeIndex;
    int line;
};

// A method of a debuggee class as the VM described it, with its line table
// once it has been asked for. Connection thread only.
class CJPDAMethod {
public:
    CJPDAMethod(CJPDAClassReference& owner)
        : m_owner(owner)
    {
    }

    CJPDAClassReference& Owner() const noexcept { return m_owner; }

    CJPDAMethodID methodID;
    QString name;
    QString signature;
    int modifiers = -1;
    qint64 startIndex = 0;
    qint64 endIndex = 0;
    std::vector<CJPDALineEntry> lines;
    bool lineTableLoaded = false;
    int argumentCount = 0;
    std::vector<CJPDAVariable> variables;
    bool variableTableLoaded = false;

    // Replaces the line table by a Method.LineTable reply.
    void ReadLineTable(CJdwpReader& reader);
    // Replaces the variables by a Method.VariableTable reply.
    void ReadVariableTable(CJdwpReader& reader);
    // Without a variable table: "this" and the parameters by number.
    void UseSignatureVariables();
    bool IsStatic() const noexcept { return modifiers != -1 && (modifiers & 0x8) != 0; }
    // Native and abstract methods have no code and so no lines.
    bool HasCode() const noexcept { return modifiers == -1 || (modifiers & 0x700) == 0; }

private:
    CJPDAClassReference& m_owner;
};

// A field of a debuggee class.
struct CJPDAField {
    CJPDAFieldID fieldID;
    QString name;
    QString signature;
    int modifiers = -1;

    bool IsStatic() const noexcept { return modifiers != -1 && (modifiers & 0x8) != 0; }
};

// What the debugger knows of one class of the debuggee: its identifier and
// names, and its methods, fields and superclass once they have been asked
// for; the values of its static fields as last read. Created by the
// class-loading commands and kept in the session's caches until the session
// ends. Connection thread only.
class CJPDAClassReference {
public:
    CJPDAObjectID classID;
    CJPDAObjectID superclassID; // all zero: none
    QString signature; // e.g. Ljava/lang/String;
    QString name; // the dotted name, e.g. java.lang.String
    std::vector<std::unique_ptr<CJPDAMethod>> methods;
    bool methodsLoaded = false;
    std::vector<CJPDAField> fields; // in the VM's order
    bool fieldsLoaded = false;
    bool superclassKnown = false;
    CJPDAClassReference* superclass = nullptr; // owned by the session's caches
    std::vector<CJPDAValue> staticValues; // one per static field, in field order
    int staticValuesStamp = -1; // the session's suspend count when they were read

    // Appends the methods of a ReferenceType.Methods reply.
    void ReadMethods(CJdwpReader& reader);
    // Replaces the fields by a ReferenceType.Fields reply.
    void ReadFields(CJdwpReader& reader);
    enum class FieldKind { Instance, Static };
    // The fields of that kind, in field order.
    std::vector<const CJPDAField*> Fields(FieldKind kind) const;
};

// The dotted class name of a type signature (La/b/C; gives a.b.C); other
// text is kept as it is.
QString ClassNameOfSignature(const QString& signature);
// The signature of a dotted class name; a text holding ';' is one already.
QString SignatureOfClassName(const QString& name);

// The first line-table entry of the line; none when the method has no code
// there.
std::optional<qint64> CodeIndexOfLine(const CJPDAMethod& method, int line);
// The line holding the code index: the entry with the greatest code index
// not above it. -1 when the index lies outside the method's code or the
// method has no line table.
int LineOfCodeIndex(const CJPDAMethod& method, qint64 index);
