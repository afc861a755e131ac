/*
 * Implements the script functions that deal with arrays, running text as script, dialogs, object
 * creation and version queries. Each has the same shape: it takes the interpreter, the calling
 * frame and a span of arguments, and returns a Value or throws. AddRuntimeBuiltins enters them in
 * the table with their least and greatest argument counts. The bodies read required arguments such
 * as a[0] unchecked, relying on those counts, and test optional ones with Given. Dialogs and
 * object creation go through the interpreter's host, which may be absent.
 */
#include "engines/vbscript/Builtins.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/ErrObject.h"
#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Interpreter.h"
#include "engines/vbscript/RegExpObject.h"

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

using Args = std::span<Value>;

// Turns the optional 1-based dimension argument into a 0-based index into Bounds(). An omitted
// argument means the first dimension, so UBound(x, 2) yields index 1, and a number outside the
// array's dimensions throws ErrSubscript.
int Dimension(Args a, std::size_t i, const Array& array)
{
    const int d = Given(a, i) ? ToLong(a[i]) : 1;
    if (d < 1 || d > array.Dimensions())
        Throw(ErrSubscript);
    return d - 1;
}

// The result refers to the array held by the argument and is not a copy, so it must not outlive
// that argument.
const Array& ArrayArg(const Value& v)
{
    const Array* array = v.deref().array();
    if (!array)
        Throw(ErrTypeMismatch);
    return *array;
}

Value LBound(Interpreter&, Frame&, Args a)
{
    const Array& array = ArrayArg(a[0]);
    return Value::Long(array.Bounds()[static_cast<std::size_t>(Dimension(a, 1, array))].lower);
}

Value UBound(Interpreter&, Frame&, Args a)
{
    const Array& array = ArrayArg(a[0]);
    const auto& b = array.Bounds()[static_cast<std::size_t>(Dimension(a, 1, array))];
    // The bound is inclusive: lower 0 and length 3 give 2, and a length of 0 gives -1.
    return Value::Long(b.lower + b.length - 1);
}

Value ArrayFn(Interpreter&, Frame&, Args a)
{
    std::vector<Value> items;
    items.reserve(a.size());
    // The arguments are moved out, so the caller's span holds moved-from values afterwards. With
    // no arguments the result is built from an empty list.
    for (Value& v : a)
        items.push_back(std::move(v));
    return Value::FromArray(Array::FromValues(std::move(items)));
}

Value ErrFn(Interpreter& interp, Frame&, Args)
{
    return Value::FromObject(&interp.Err());
}

Value Eval(Interpreter& interp, Frame& frame, Args a)
{
    // The caller's frame is passed along with the text, so the text is evaluated in the context of
    // the calling procedure.
    return interp.EvalText(ToString(a[0]), frame);
}

Value Execute(Interpreter& interp, Frame& frame, Args a)
{
    interp.ExecuteText(ToString(a[0]), frame, false);
    return {};
}

Value ExecuteGlobal(Interpreter& interp, Frame& frame, Args a)
{
    // The final flag is the only difference from Execute, which passes false.
    interp.ExecuteText(ToString(a[0]), frame, true);
    return {};
}

Value GetRef(Interpreter& interp, Frame&, Args a)
{
    return interp.MakeFunctionRef(ToString(a[0]));
}

Value MsgBox(Interpreter& interp, Frame&, Args a)
{
    // A Null prompt shows as empty text, while a Null title gets no such treatment and goes
    // through ToString.
    const QString prompt = a[0].deref().isNull() ? QString() : ToString(a[0]);
    const int buttons = Given(a, 1) ? ToLong(a[1]) : 0;
    const QString title = Given(a, 2) ? ToString(a[2]) : QString();
    // Checked after the arguments are converted, so a bad argument raises its error even without a
    // host.
    if (!interp.Host())
        return Value::Integer(1);
    return Value::Integer(static_cast<std::int16_t>(interp.Host()->MessageBox(prompt, buttons, title)));
}

Value InputBox(Interpreter& interp, Frame&, Args a)
{
    const QString prompt = ToString(a[0]);
    const QString title = Given(a, 1) ? ToString(a[1]) : QString();
    const QString defaultText = Given(a, 2) ? ToString(a[2]) : QString();
    const auto answer = interp.Host() ? interp.Host()->InputBox(prompt, title, defaultText) : std::nullopt;
    // No host and no answer both give an empty string, so a script can't tell them from an empty
    // entry.
    return answer ? Value::String(*answer) : Value::String(QString());
}

Value CreateObject(Interpreter& interp, Frame&, Args a)
{
    const QString name = ToString(a[0]);
    // This class is built in and matched before the host is consulted, so it works without one. It
    // shares the interpreter's interrupt flag.
    if (name.compare(u"VBScript.RegExp"_s, Qt::CaseInsensitive) == 0)
        return Value::FromObject(new RegExpObject(interp.InterruptFlag()));
    if (!interp.Host())
        Throw(ErrCannotCreate, name);
    return interp.Host()->CreateObject(name);
}

// Only the program's own classes can be reached by name; there are no files
// of running objects to attach to.
Value GetObject(Interpreter& interp, Frame& frame, Args a)
{
    // The subspan makes the second argument the a[0] that CreateObject reads. The first argument
    // is ignored, and without a second the call fails.
    if (Given(a, 1))
        return CreateObject(interp, frame, a.subspan(1, 1));
    Throw(ErrCannotCreate);
}

Value NewRegExp(Interpreter& interp, Frame&, Args)
{
    return Value::FromObject(new RegExpObject(interp.InterruptFlag()));
}

Value ScriptEngine(Interpreter&, Frame&, Args)
{
    return Value::String(u"VBScript"_s);
}
Value MajorVersion(Interpreter&, Frame&, Args)
{
    return Value::Long(5);
}
Value MinorVersion(Interpreter&, Frame&, Args)
{
    return Value::Long(8);
}
Value BuildVersion(Interpreter&, Frame&, Args)
{
    return Value::Long(1);
}

Value Rgb(Interpreter&, Frame&, Args a)
{
    // Parts above 255 are clamped so they can't spill into the next byte, and negative ones throw.
    // RGB(300, 0, 1) gives 255 + 0 + 65536 = 65791.
    auto part = [&](std::size_t i) {
        const int v = ToLong(a[i]);
        if (v < 0)
            Throw(ErrInvalidCall);
        return std::min(v, 255);
    };
    return Value::Long(part(0) + part(1) * 256 + part(2) * 65536);
}

Value GetLocale(Interpreter&, Frame&, Args)
{
    return Value::Long(1033);
}

} // namespace

void AddRuntimeBuiltins(BuiltinTable& t)
{
    AddFunction(t, u"LBound", &LBound, 1, 2);
    AddFunction(t, u"UBound", &UBound, 1, 2);
    AddFunction(t, u"Array", &ArrayFn, 0, 0x7FFF);
    AddFunction(t, u"Err", &ErrFn, 0, 0);
    AddFunction(t, u"Eval", &Eval, 1, 1);
    AddFunction(t, u"Execute", &Execute, 1, 1);
    AddFunction(t, u"ExecuteGlobal", &ExecuteGlobal, 1, 1);
    AddFunction(t, u"GetRef", &GetRef, 1, 1);
    AddFunction(t, u"MsgBox", &MsgBox, 1, 5);
    AddFunction(t, u"InputBox", &InputBox, 1, 7);
    AddFunction(t, u"CreateObject", &CreateObject, 1, 2);
    AddFunction(t, u"GetObject", &GetObject, 0, 2);
    AddFunction(t, u"$NewRegExp", &NewRegExp, 0, 0);
    AddFunction(t, u"ScriptEngine", &ScriptEngine, 0, 0);
    AddFunction(t, u"ScriptEngineMajorVersion", &MajorVersion, 0, 0);
    AddFunction(t, u"ScriptEngineMinorVersion", &MinorVersion, 0, 0);
    AddFunction(t, u"ScriptEngineBuildVersion", &BuildVersion, 0, 0);
    AddFunction(t, u"RGB", &Rgb, 3, 3);
    // The first three run script text and the others call the host or, for getobject, go through
    // CreateObject. The keys are in lower case, unlike the names passed to AddFunction above.
    for (const char16_t* name :
        { u"eval", u"execute", u"executeglobal", u"msgbox", u"inputbox", u"createobject", u"getobject" })
        t[QString::fromUtf16(name)].mayRunScript = true;
    AddFunction(t, u"GetLocale", &GetLocale, 0, 0);
}

} // namespace engines::vbscript
