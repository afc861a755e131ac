#pragma once

#include "languages/csharp/DotNetTypeInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

// Reads the lines the .NET type information helper answers a "members"
// request with (one "m" line per member: kind, attributes, text, parameter
// count, then a type and a name per parameter; a "base" line for the base
// type): the members completion lists, and the type one member gives. The
// lines come from another process and are read as outside data: a line of
// any shape is skipped or read as far as it goes. Pure functions; any thread.

// Appends the members of the answer that the filter lists; `typeName`
// names the type asked about (its constructors bear its short name).
// The parameter flags of the filter are not used: a member's parameters
// always read "Type name, Type name".
void AppendAnsweredMembers(const QList<QByteArray>& lines, const QString& typeName,
    const CSharpMemberFilter& filter, std::vector<DotNetMember>& result);

// The type text of the field, property or method `memberName` in the answer
// ("Int32", "System.String", "Char[]"), as reflection writes it; empty when
// the answer has no such member.
QString AnsweredMemberType(const QList<QByteArray>& lines, const QString& memberName);
