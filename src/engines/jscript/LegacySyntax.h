#pragma once

#include "engines/jscript/JScriptErrors.h"

#include <QString>
#include <optional>
#include <vector>

namespace engines {

// One change of the pre-pass: `removed` characters at `at` (an offset in the
// author's text) become `inserted`. Never holds or removes a line end.
struct SourceEdit {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
};

// A JScript compile error the pre-pass found that the engine underneath
// would let through (a `break` outside any loop, a `return` outside any
// function, a label that names nothing).
struct SyntaxProblem {
    JsError error = JsError::None;
    qsizetype offset = 0; // in the author's text
    // Found by reading tokens alone (an unclosed string or comment, a stray
    // character): trusted only when the engine underneath also refuses the text.
    bool lexical = false;
};

// Source as the engine underneath runs it, with the way back to the text the
// script's author wrote: every line keeps its number, and a column in the
// rewritten text maps back to the author's column.
class RewrittenSource {
public:
    QString text;
    std::optional<SyntaxProblem> problem;

    bool IsUnchanged() const { return m_edits.empty(); }
    // The author's offset of a rewritten offset; a place inside inserted text
    // maps to where the insertion stands.
    qsizetype OriginalOffset(qsizetype offset) const;
    // The author's 0-based column on 0-based `line` of a rewritten column.
    int OriginalColumn(const QString& original, int line, int column) const;

private:
    friend class LegacySyntax;
    std::vector<SourceEdit> m_edits; // ordered by `at`, never overlapping
};

// The pre-pass that lets Qt's engine run JScript as its authors wrote it. It
// reads the text token by token, following statements and functions, and
// rewrites what that engine refuses or runs differently:
// - numbers with a leading zero (010 is octal 8, 080 decimal 80) and octal
//   escapes in strings ("\052", "\8");
// - `let` used as a name (`var let = 1`);
// - a function expression standing as a statement (`function () {}`);
// - an unlabelled `break` inside a labelled statement that is not a loop,
//   which that engine takes as leaving the label and so can spin forever: the
//   label goes (when nothing names it) or the break names its loop;
// - `name.arguments` inside the function `name`, which that engine refuses;
// - the caught value of every `catch`, and the text given to `eval`, pass
//   through the runtime's helpers so errors carry JScript's numbers and
//   evaluated text gets this same pass.
// Stateless; any thread.
class LegacySyntax {
public:
    // What the text is: a script (or text for eval), or the body given to
    // the Function constructor, where `return` belongs.
    enum class Kind { Script, FunctionBody };

    static RewrittenSource Rewrite(const QString& text, Kind kind = Kind::Script);

    // The global functions the rewritten text calls: the catch helper takes
    // and returns the caught value, the source helper takes and returns text.
    static QString CaughtHelperName();
    static QString SourceHelperName();
};

} // namespace engines
