#pragma once

#include "engines/jscript/Object.h"

namespace engines::jscript {

// An Error object. `hostCode` is the 16-bit code of an error a program object
// raised (1000 as a rule), which reaches the site with the error.
class ErrorObject final : public JsObject {
public:
    ErrorObject(Heap& heap, JsObject* prototype)
        : JsObject(heap, prototype, ObjectClass::Error)
    {
    }
    std::uint16_t hostCode = 0;
};

} // namespace engines::jscript
