/*
 * Turns a run of bytes into the text of a JScript program, with each choice made from a number
 * that Next() takes from the input. Program() declares the variables and adds statements while
 * bytes are left; Statement() picks a form and fills its gaps from Variable(), Member(), Path()
 * and Value(). Value() and Statement() reach each other through Function(), and the depth they
 * hand on ends that recursion. The methods share only the read position, so the order of their
 * calls is part of the result.
 */
#include "ScriptObjectsGenerator.h"

using namespace Qt::StringLiterals;

namespace {

// Statements per program, and how deep functions nest in functions.
constexpr int MaxStatements = 200;
// Counted from the 0 that Program() passes: a value there may be a Function(1), whose statement
// may hold a Function(2), whose own values can hold none.
constexpr int MaxDepth = 2;

} // namespace

// The list must not be empty, since its size is the divisor. Adding, removing or moving a choice
// changes the program that stored inputs make: with ten choices a 23 picks index 3, with eleven
// index 1.
QString CScriptObjectsGenerator::Pick(std::initializer_list<const char16_t*> choices)
{
    return QString::fromUtf16(choices.begin()[Next() % choices.size()]);
}

// The 8 matches v0 to v7, which Program() declares; a larger number would name variables that do
// not exist.
QString CScriptObjectsGenerator::Variable()
{
    return u"v"_s + QString::number(Next() % 8);
}

// A setValueEx name: up to three leading dots and one to three parts.
QString CScriptObjectsGenerator::Path()
{
    // The numbers 2, 1, 0, 3 give two dots, two parts, "a" and "x": "..a.x". The empty choice
    // below also yields names with doubled or trailing dots.
    QString path(Next() % 4, u'.');
    const int parts = 1 + Next() % 3;
    for (int part = 0; part < parts; ++part) {
        if (part > 0)
            path += u'.';
        path += Pick({ u"a", u"b", u"t", u"x", u"self", u"list", u"f", u"__global", u"__this", u"" });
    }
    return path;
}

// A member name a data object, a list, a map, an array or a context may have.
QString CScriptObjectsGenerator::Member()
{
    return Pick({ u"a", u"b", u"t", u"x", u"self", u"f", u"__global", u"__this", u"data", u"setValueEx",
        u"appendOutput", u"closeOutput", u"addTail", u"getAt", u"getNext", u"removeAll", u"sort", u"lookup",
        u"add", u"append", u"getHeadPosition", u"count", u"length" });
}

// Every piece is made in its own statement: the order in which the bytes
// are taken must not depend on the compiler, or a finding would make
// another program in the replay than in the fuzz build.
QString CScriptObjectsGenerator::Value(int depth)
{
    switch (Next() % 12) {
    case 0:
        // Gives negative numbers too: 0 becomes -128 and 200 becomes 72.
        return QString::number(int(Next()) - 128);
    case 1:
        return Pick({ u"''", u"'text'", u"' '", u"'\\n'", u"'+4'", u"'a.b'" });
    case 2:
        return Pick({ u"true", u"false", u"null", u"undefined" });
    case 3:
        // At the limit a plain 0 stands in for the function, so the text stays valid and the
        // recursion ends.
        return depth < MaxDepth ? Function(depth + 1) : u"0"_s;
    case 4:
        return Pick({ u"Host.newList()", u"Host.newMap()", u"Host.newArray()", u"Host.newAssociation('k', 1)",
            u"Host.newPoint(1, 2)", u"Application.newCALContext('')" });
    case 5: {
        const QString first = Variable();
        const QString second = Variable();
        return u"["_s + first + u", "_s + second + u"]"_s;
    }
    case 6: {
        const QString inner = Variable();
        return u"{x: "_s + inner + u"}"_s;
    }
    // The remaining five of the twelve outcomes name a variable, so that statements often work on
    // objects made by earlier ones.
    default:
        return Variable();
    }
}

// The parameters p and q are never used by the generated body, which works on the same v0 to v7 as
// the code outside. A function stored in a variable can therefore replace that variable or call
// itself through it.
QString CScriptObjectsGenerator::Function(int depth)
{
    const QString body = Statement(depth);
    // MaxDepth keeps the returned value from being another function, whatever the depth of this
    // one.
    const QString result = Value(MaxDepth);
    return u"function (p, q) { "_s + body + u" return "_s + result + u"; }"_s;
}

// Each form must end in a semicolon or a closing brace, because Function() puts its return
// straight after it. Both variables are taken before the form is chosen, even for forms that use
// one or neither.
QString CScriptObjectsGenerator::Statement(int depth)
{
    const QString v = Variable();
    const QString w = Variable();
    const bool nested = depth < MaxDepth;
    // Outcomes 0 to 32 have a case and 33 falls to the plain assignment. A new case needs a larger
    // divisor to be reached, and that changes what stored inputs generate.
    switch (Next() % 34) {
    case 0: {
        const QString path = Value(depth);
        return v + u" = Application.newCALContext("_s + path + u");"_s;
    }
    case 1:
        return v + u" = "_s
            + Pick({ u"Host.newList()", u"Host.newMap()", u"Host.newArray()",
                u"Application.newGeneratorContext()", u"Host.newToken()" })
            + u';';
    case 2: {
        const QString path = Path();
        const QString value = Value(depth);
        return v + u".setValueEx('"_s + path + u"', "_s + value + u");"_s;
    }
    case 3:
        return v + u" = "_s + w + u".data;"_s;
    case 4: {
        const QString member = Member();
        const QString value = Value(depth);
        return v + u'.' + member + u" = "_s + value + u';';
    }
    case 5: {
        const QString first = Member();
        const QString second = Member();
        return v + u" = "_s + w + u'.' + first + u'.' + second + u';';
    }
    case 6: {
        const QString member = Member();
        const QString first = Value(depth);
        const QString second = Value(depth);
        return v + u" = "_s + w + u'.' + member + u'(' + first + u", "_s + second + u");"_s;
    }
    case 7: {
        const QString member = Member();
        return u"delete "_s + v + u'.' + member + u';';
    }
    // The body is chosen independently, so it may change the object being walked or overwrite the
    // loop's own variable. At the depth limit it is empty.
    case 8: {
        const QString body = nested ? Statement(depth + 1) : QString();
        return u"for (var k in "_s + v + u") { "_s + w + u" = k; "_s + body + u" }"_s;
    }
    case 9: {
        const QString target = Pick({ u"''", u"'a.b'", u"'out'", u"null" });
        // 40 is 8 | 32, the flags RunAsTemplate() opens its own context with.
        const QString flags = Pick({ u"0", u"8", u"32", u"40", u"1", u"4", u"64" });
        return v + u".openOutput("_s + target + u", "_s + flags + u");"_s;
    }
    case 10: {
        const QString text = Pick({ u"''", u"' '", u"'abc'", u"'\\n'", u"'x\\n'", u"'+4'", u"'-2'", u"'7'" });
        const QString code
            = Pick({ u"-1", u"-2", u"-3", u"-4", u"-5", u"-6", u"-7", u"-8", u"-9", u"-15", u"-16", u"-29" });
        return v + u".appendOutput("_s + text + u", "_s + code + u");"_s;
    }
    case 11:
        return w + u" = "_s + v + u".closeOutput();"_s;
    case 12: {
        const QString force = Value(depth);
        // The first argument only holds a place: CFuzzGate puts a fixed file there, and does so
        // only when the argument is present. The same goes for apply, getProperties, loadResource
        // and loadLibrary below.
        return v + u".loadRuntime('', "_s + force + u");"_s;
    }
    case 13:
        return v + u".unloadRuntime(0);"_s;
    case 14: {
        const QString output = Pick({ u"''", u"'out'", u"undefined" });
        return v + u".apply([''], "_s + output + u");"_s;
    }
    case 15:
        return w + u" = "_s + v + u".getProperties('');"_s;
    case 16:
        return w + u" = "_s + v + u".loadResource('');"_s;
    case 17:
        // One number taken inside an expression is harmless; two would leave their order to the
        // compiler.
        return v + (Next() % 2 ? u".loadLibrary('', '');"_s : u".unloadLibrary(0);"_s);
    case 18: {
        const QString text = Pick({ u"'#set($.a = 1)\\n'", u"'#set($.a.b = 2)\\n'", u"'$.a.b\\n'",
            u"'#foreach ($k in $.a)\\n$k\\n#end\\n'", u"'#function f($x)\\n$x\\n#end\\n#f(1)\\n'" });
        return v + u".parse("_s + text + u");"_s;
    }
    case 19: {
        const int how = Next() % 4;
        const QString value = Value(depth);
        if (how == 3)
            return v + u".insertAfter("_s + v + u".getHeadPosition(), "_s + value + u");"_s;
        return v + (how == 0 ? u".addTail("_s : how == 1 ? u".addHead("_s : u".append("_s) + value + u");"_s;
    }
    case 20: {
        // 0 is the getNext form, in which w is both the position passed and the variable that
        // receives the answer. 1 to 6 index the six reads below as how - 1, so the divisor must
        // stay one more than their count.
        const int how = Next() % 7;
        if (how == 0)
            return w + u" = "_s + v + u".getNext("_s + w + u");"_s;
        static const char16_t* const reads[]
            = { u".getAt(0)", u".getHead()", u".getTail()", u".getHeadPosition()", u".getCount()", u".size" };
        return w + u" = "_s + v + QString::fromUtf16(reads[how - 1]) + u';';
    }
    case 21: {
        const int how = Next() % 4;
        if (how == 0)
            return v + u".removeAt("_s + v + u".getHeadPosition());"_s;
        if (how == 1)
            return v + u".setAt(3, "_s + w + u");"_s;
        return v + (how == 2 ? u".removeAll();"_s : u".removeHead();"_s);
    }
    case 22: {
        // Without a function at the depth limit, sort is called with no argument.
        const QString compare = nested ? Function(depth + 1) : QString();
        return v + u".sort("_s + compare + u");"_s;
    }
    case 23: {
        const QString member = Pick({ u".add(", u".setValue(", u".define(" });
        const QString key = Pick({ u"'k'", u"'a'", u"''" });
        const QString value = Value(depth);
        return v + member + key + u", "_s + value + u");"_s;
    }
    case 24:
        return w + u" = "_s + v + Pick({ u".lookup('k')", u".resolve('k')", u".count" }) + u';';
    case 25: {
        // A method kept after its object is gone.
        const QString member = Member();
        // When v and w are the same variable, the null drops the method as well.
        return w + u" = "_s + v + u'.' + member + u"; "_s + v + u" = null; CollectGarbage();"_s;
    }
    case 26: {
        const QString first = Value(depth);
        const QString second = Value(depth);
        return w + u" = "_s + v + u'(' + first + u", "_s + second + u");"_s;
    }
    case 27:
        return v + u" = null; CollectGarbage();"_s;
    case 28:
        return Next() % 2 ? u"Host.setGlobal('g', "_s + v + u"); "_s + w + u" = Host.getGlobal('g');"_s
                          : u"Host.removeGlobal('g');"_s;
    case 29:
        return v + u" = "_s
            + Pick({ u"Application.type", u"Application.name", u"Application.path", u"Application.trace",
                u"Application.mode", u"Host.appName", u"Host.getTickCount()" })
            + u';';
    case 30: {
        const QString function = nested ? Function(depth + 1) : u"null"_s;
        return v + u" = "_s + function + u';';
    }
    case 31:
        return v
            + Pick({ u".trace(2);", u".log('x');", u".setSourcePath('a/b');", u".clearSourcePath();",
                u".setSourceLineNumber(3);" });
    case 32:
        return u"CollectGarbage();"_s;
    default:
        return v + u" = "_s + w + u';';
    }
}

QString CScriptObjectsGenerator::Program()
{
    // This line stands outside the try blocks, so an exception here would end the program before
    // its first statement. With no bytes left it is the whole program.
    QString program = u"var v0 = Application.newCALContext(''), v1 = v0.data, v2 = Host.newList(), "
                      "v3 = Host.newMap(), v4 = Application.newGeneratorContext(), v5 = Host.newArray(), "
                      "v6 = 1, v7 = 'x';\n"_s;
    for (int statement = 0; statement < MaxStatements && m_at < m_size; ++statement)
        program += u"try { "_s + Statement(0) + u" } catch (e) { }\n"_s;
    return program;
}
