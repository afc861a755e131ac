#pragma once

#include "engines/vbscript/Ast.h"

namespace engines::vbscript {

enum class TopLevelScope { No, Yes };

// Binds the names used in a procedure's body: parameters and Dim'd names to
// their slots, the procedure's own name to its result, class members to the
// class of Me, names of `outer` (the procedure that ran Execute or Eval) to its
// frame. In a procedure, any other name becomes an implicit local that defers
// to a global of that name when one exists at run time; at top level it stays
// a global lookup.
void ResolveNames(Procedure& proc, const Procedure* outer, TopLevelScope scope);

} // namespace engines::vbscript
