#pragma once

#include "engines/runtime/SlotStack.h"
#include "engines/vbscript/Value.h"

namespace engines::vbscript {

// The local variables of every running procedure, and one call's share.
using SlotStack = engines::SlotStack<Value>;
using SlotFrame = engines::SlotFrame<Value>;

} // namespace engines::vbscript
