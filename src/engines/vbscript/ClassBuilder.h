#pragma once

#include "engines/vbscript/Ast.h"

#include <memory>

namespace engines::vbscript {

// The rules of a Class block's member table, applied as the parser reads each
// member: one name per field or procedure (a property may have Get, Let and
// Set under one name), at most one default member, Class_Initialize and
// Class_Terminate without arguments. Violations throw ParseError.

// A field from "Dim", "Public" or "Private" (with its array bounds).
void AddClassField(ClassDef& cls, DimStmt& declaration, bool isPublic);
// A Sub, Function or Property; the class takes ownership.
void AddClassProcedure(ClassDef& cls, std::unique_ptr<Procedure> proc);

} // namespace engines::vbscript
