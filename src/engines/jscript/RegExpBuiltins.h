#pragma once

#include "engines/jscript/Object.h"
#include "engines/runtime/Regex.h"

#include <memory>

namespace engines::jscript {

// A RegExp object: the compiled pattern, its text and flags, and lastIndex.
class RegExpObject final : public JsObject {
public:
    RegExpObject(Heap& heap, JsObject* prototype);

    // Compiles; raises JScript's regular-expression errors.
    void Compile(Realm& realm, const Text& pattern, const Text& flags);
    const RegexProgram& Program() const noexcept { return *m_program; }
    const Text& Source() const noexcept { return m_source; }
    bool Global() const noexcept { return m_global; }
    bool IgnoreCase() const noexcept { return m_ignoreCase; }
    bool Multiline() const noexcept { return m_multiline; }

private:
    std::shared_ptr<const RegexProgram> m_program;
    Text m_source;
    bool m_global = false;
    bool m_ignoreCase = false;
    bool m_multiline = false;
};

// A new RegExp, as a literal or `new RegExp(pattern, flags)` makes it.
Value NewRegExp(Realm& realm, const Text& pattern, const Text& flags);

} // namespace engines::jscript
