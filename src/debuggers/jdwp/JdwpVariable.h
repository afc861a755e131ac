#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class CJdwpReader;

// One local variable of a method as its variable table gives it: in scope
// from codeIndex for length code bytes, held in a frame slot.
struct CJPDAVariable {
    qint64 codeIndex = 0;
    QString name;
    QString signature;
    int length = 0;
    int slot = 0;

    bool ReadFrom(CJdwpReader& reader);
    // The first character of the signature: the variable's value tag.
    char Tag() const noexcept { return signature.isEmpty() ? char(0) : char(signature[0].unicode()); }
};

bool IsVariableInScope(const CJPDAVariable& variable, qint64 index) noexcept;

// The type of the next parameter of a method signature at `position`
// (moving past it): a class type up to its ";", an array with its element
// type. Returns the slots it takes (2 for long and double, else 1), 0 at
// the end of the parameters.
int NextParameterSlots(const QString& signature, qsizetype& position, QString& type);

// The variables of a method compiled without a variable table: "this" for
// an instance method, then "param N" for each parameter, numbered from 1
// after "this" and from 0 without it, each in its own slot and always in
// scope.
std::vector<CJPDAVariable> SignatureVariables(
    const QString& methodSignature, bool isStatic, const QString& classSignature);
