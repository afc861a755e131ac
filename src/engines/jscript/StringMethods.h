#pragma once

#include "engines/jscript/Object.h"

namespace engines::jscript {

// `this` of a String method as text: a string as it is, anything else
// converted (the global object standing in for undefined and null).
Text ThisText(Realm& realm, const Value& thisValue);

} // namespace engines::jscript
