#pragma once

#include <QString>

// The Java names of JDWP type signatures, as the debugger shows them.

// Appends the type names of the signature's types up to ")" or its end
// (I gives int, [[Ljava/lang/String; gives java.lang.String[][], s gives
// java.lang.String), without separators; true when a reference type was met.
bool TypeNameOfSignature(const QString& signature, QString& out);
// "(int, java.lang.String[])" for (I[Ljava/lang/String;)V, and the return
// type after it unless it is void: (J)Ljava/lang/Object; gives
// "(long)java.lang.Object".
QString MethodSignatureText(const QString& signature);
// The method's name followed by its signature text.
QString MethodDisplayName(const QString& name, const QString& signature);
