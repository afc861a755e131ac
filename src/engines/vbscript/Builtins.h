#pragma once

#include "engines/vbscript/Value.h"

#include <QHash>
#include <QString>
#include <span>

namespace engines::vbscript {

class Interpreter;
struct Frame;

// A function of the runtime library. Arguments arrive evaluated (never by
// reference); omitted ones are Value::Missing(). `value` non-Empty marks a
// constant (vbCrLf, vbYesNo, …) instead of a function.
struct Builtin {
    using Function = Value (*)(Interpreter& interp, Frame& frame, std::span<Value> args);
    Function function = nullptr;
    int minArgs = 0;
    int maxArgs = 0;
    Value value;
    // The function may run script code (Eval, Execute, dialogs, the program's
    // objects), so it may change any variable.
    bool mayRunScript = false;
    // Where the language allows a call: the conversions to numbers and dates
    // only in an expression (a statement call raises 458), Randomize only as
    // a statement (its value is a type mismatch).
    enum class Use : std::uint8_t { Anywhere, ValueOnly, StatementOnly };
    Use use = Use::Anywhere;
};

using BuiltinTable = QHash<QString, Builtin>;

// The runtime library by lower-case name, or null.
const Builtin* FindBuiltin(const QString& lowerName);

// Each group of the library fills its part of the table.
void AddStringBuiltins(BuiltinTable& table);
void AddConversionBuiltins(BuiltinTable& table);
void AddMathBuiltins(BuiltinTable& table);
void AddDateBuiltins(BuiltinTable& table);
void AddFormatBuiltins(BuiltinTable& table);
void AddRuntimeBuiltins(BuiltinTable& table);
void AddConstants(BuiltinTable& table);

void AddFunction(
    BuiltinTable& table, const char16_t* name, Builtin::Function function, int minArgs, int maxArgs);

// Helpers for the library: an argument or its default when omitted.
inline bool Given(std::span<Value> args, std::size_t i)
{
    return i < args.size() && !args[i].isMissing();
}

} // namespace engines::vbscript
