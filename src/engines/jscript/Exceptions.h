#pragma once

#include "engines/jscript/Value.h"

#include <cstdint>
#include <exception>

namespace engines::jscript {

class Script;

// A script value thrown (by `throw`, or an error the runtime raised), on its
// way to the nearest catch. `script` and `position` say where it was thrown
// in text the site numbered (null for code made at run time, whose errors
// count at the statement that made it).
class ScriptException : public std::exception {
public:
    ScriptException(Value value, const Script* script, std::int32_t position)
        : value(std::move(value))
        , script(script)
        , position(position)
    {
    }
    const char* what() const noexcept override { return "JScript exception"; }

    Value value;
    const Script* script;
    std::int32_t position;
};

// The script is being stopped: no catch or finally of the script runs.
class InterruptException : public std::exception {
public:
    const char* what() const noexcept override { return "JScript interrupted"; }
};

} // namespace engines::jscript
