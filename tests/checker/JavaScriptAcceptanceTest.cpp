#include "CheckerTestSupport.h"
#include "checker/ScriptParsers.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Random programs of the checker's JavaScript dialect, written the way the
// dialect and the language agree on: one statement per line, braces opening
// on the line of their statement, "else" after a closing brace, increments
// on names only, functions at the top level, and break, continue and return
// as the last statement of a block inside a loop or function (the dialect
// reads a line after them as their continuation). An injected fault is one that the language
// rejects as well (a missing parenthesis, a dangling operator, two operands
// in a row ...), so that each program is accepted by both or by neither.
class ProgramGenerator {
public:
    explicit ProgramGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    QString Program(bool injectFault)
    {
        QStringList lines;
        const int count = 1 + Pick(6);
        for (int i = 0; i < count; ++i) {
            if (Pick(4) == 0)
                lines += Function();
            else
                lines += Statement(1, false, false);
        }
        if (injectFault)
            InjectFault(lines);
        return lines.join(u'\n') + u'\n';
    }

private:
    int Pick(int bound) { return int(m_random.bounded(bound)); }
    template <class List> auto OneOf(const List& list) { return list[Pick(int(std::size(list)))]; }

    QString Name() { return OneOf(std::array { u"a"_s, u"b"_s, u"count"_s, u"obj"_s, u"x1"_s, u"total"_s }); }
    QString Member() { return OneOf(std::array { u"length"_s, u"value"_s, u"item"_s, u"next"_s }); }

    QString Reference(int depth)
    {
        switch (depth > 2 ? 0 : Pick(4)) {
        case 1:
            return Reference(depth + 1) + u'.' + Member();
        case 2:
            return Reference(depth + 1) + u'[' + Expression(depth + 1) + u']';
        case 3:
            return u"this."_s + Member();
        default:
            return Name();
        }
    }

    QString Arguments(int depth)
    {
        QStringList arguments;
        for (int i = Pick(3); i > 0; --i)
            arguments += Expression(depth + 1);
        return u'(' + arguments.join(u", "_s) + u')';
    }

    QString Call(int depth)
    {
        return Pick(2) ? Name() + Arguments(depth) : Reference(depth) + u'.' + Member() + Arguments(depth);
    }

    QString Expression(int depth)
    {
        static const QString binary[] = { u"+"_s, u"-"_s, u"*"_s, u"/"_s, u"%"_s, u"=="_s, u"!="_s, u"<"_s,
            u"<="_s, u">"_s, u">="_s, u"&&"_s, u"||"_s, u"&"_s, u"|"_s, u"^"_s, u"<<"_s, u">>"_s, u">>>"_s };
        switch (depth > 3 ? Pick(4) : Pick(13)) {
        case 0:
            return Name();
        case 1:
            return QString::number(Pick(1000));
        case 2:
            return Pick(2) ? u"\"text %1\""_s.arg(Pick(9)) : u"0x%1"_s.arg(Pick(4096), 0, 16);
        case 3:
            return OneOf(std::array { u"true"_s, u"false"_s, u"null"_s, u"1.5e3"_s });
        case 4:
        case 5:
            return Expression(depth + 1) + u' ' + OneOf(binary) + u' ' + Expression(depth + 1);
        case 6:
            // A blank after the sign, so that two signs never read as "--".
            return OneOf(std::array { u"- "_s, u"!"_s }) + Expression(depth + 1);
        case 7:
            return u'(' + Expression(depth + 1) + u')';
        case 8:
            return Expression(depth + 1) + u" ? "_s + Expression(depth + 1) + u" : "_s
                + Expression(depth + 1);
        case 9:
            return Call(depth);
        case 10:
            return Reference(depth);
        case 11:
            return Pick(2) ? Name() + u"++"_s : u"--"_s + Name();
        default:
            return u"new "_s + OneOf(std::array { u"Date"_s, u"Image"_s, u"Thing"_s }) + Arguments(depth);
        }
    }

    QStringList Block(int depth, bool inFunction, bool inLoop)
    {
        if (Pick(2)) {
            const QStringList only = Statement(depth + 1, inFunction, inLoop);
            if (only.size() == 1)
                return { u"{ "_s + only.first() + u" }"_s };
        }
        QStringList lines { u"{"_s };
        for (int i = Pick(3); i >= 0; --i) {
            for (const QString& line : Statement(depth + 1, inFunction, inLoop))
                lines += u"  "_s + line;
        }
        if (const QString jump = Jump(inFunction, inLoop); !jump.isEmpty())
            lines += u"  "_s + jump;
        lines += u"}"_s;
        return lines;
    }

    // A head ("if (...)") with its block, the block's first line joined to the head.
    QStringList Headed(const QString& head, const QStringList& block)
    {
        QStringList lines = block;
        lines[0] = head + u' ' + lines[0];
        return lines;
    }

    QStringList Statement(int depth, bool inFunction, bool inLoop)
    {
        const int kinds = depth > 3 ? 5 : 11;
        switch (Pick(kinds)) {
        case 0:
        case 1:
            return { Reference(depth) + u" = "_s + Expression(depth) };
        case 2:
            return { Reference(depth)
                + OneOf(std::array { u" += "_s, u" -= "_s, u" *= "_s, u" |= "_s, u" >>>= "_s })
                + Expression(depth) };
        case 3:
            return { Call(depth) };
        case 4:
            return { OneOf(std::array { u"var "_s + Name(), u"var "_s + Name() + u", "_s + Name(),
                u"var "_s + Name() + u" = "_s + Expression(depth) }) };
        case 5: {
            QStringList lines
                = Headed(u"if ("_s + Expression(depth) + u')', Block(depth, inFunction, inLoop));
            if (Pick(2) && lines.last().endsWith(u'}')) {
                const QStringList otherwise = Block(depth, inFunction, inLoop);
                lines.last() += u" else "_s + otherwise.first();
                lines += otherwise.mid(1);
            }
            return lines;
        }
        case 6:
            return Headed(u"while ("_s + Expression(depth) + u')', Block(depth, inFunction, true));
        case 7:
            return Headed(
                u"for (var i = 0; i < "_s + Expression(depth) + u"; i++)"_s, Block(depth, inFunction, true));
        case 8:
            return Headed(u"for ("_s + OneOf(std::array { u"var "_s, QString() }) + Name() + u" in "_s
                    + Reference(depth) + u')',
                Block(depth, inFunction, true));
        case 9:
            return Headed(u"with ("_s + Reference(depth) + u')', Block(depth, inFunction, inLoop));
        case 10:
            return { Call(depth) };
        default:
            return { Reference(depth) + u" = "_s + Expression(depth) };
        }
    }

    // Now and then the jump that may end a block: nothing outside loops and functions.
    QString Jump(bool inFunction, bool inLoop)
    {
        switch (Pick(6)) {
        case 0:
            return inLoop ? u"break"_s : QString();
        case 1:
            return inLoop ? u"continue"_s : QString();
        case 2:
            return inFunction ? u"return "_s + Expression(1) : QString();
        case 3:
            return inFunction ? u"return"_s : QString();
        default:
            return {};
        }
    }

    QStringList Function()
    {
        QStringList parameters;
        for (int i = Pick(3); i > 0; --i)
            parameters += u"p%1"_s.arg(i);
        QStringList lines { u"function f%1("_s.arg(Pick(100)) + parameters.join(u", "_s) + u") {"_s };
        for (int i = Pick(4); i > 0; --i) {
            for (const QString& line : Statement(1, true, false))
                lines += u"  "_s + line;
        }
        if (const QString jump = Jump(true, false); !jump.isEmpty())
            lines += u"  "_s + jump;
        lines += u"}"_s;
        return lines;
    }

    void InjectFault(QStringList& lines)
    {
        switch (Pick(7)) {
        case 0:
            lines += u"if ("_s + Name() + u" { "_s + Name() + u" = 1 }"_s;
            break;
        case 1:
            lines += Name() + u" = "_s + Name() + u" +"_s;
            break;
        case 2:
            lines += Name() + u" = * "_s + Expression(1);
            break;
        case 3:
            lines += u"var = 1"_s;
            break;
        case 4:
            lines += u"if ("_s + Name() + u") x = 1 else y = 2"_s;
            break;
        case 5:
            lines += Name() + u" = "_s + Name() + u' ' + Name();
            break;
        default:
            lines += u"} "_s + Name() + u" = 1"_s;
            break;
        }
    }

    QRandomGenerator m_random;
};

// Asks the JavaScript engine that the test machine has (Node) for each
// program whether it compiles: one character per program, 1 or 0.
QString EngineVerdicts(const QStringList& programs)
{
    const QString script = u"const vm = require('vm'); let d = '';"
                           u"process.stdin.on('data', c => d += c).on('end', () => {"
                           u"  console.log(JSON.parse(d).map(p => { try { new vm.Script(p); return 1 }"
                           u"    catch (e) { return 0 } }).join(''))"
                           u"})"_s;
    const QByteArray input
        = QJsonDocument(QJsonArray::fromStringList(programs)).toJson(QJsonDocument::Compact);
    const std::optional<QByteArray> answer = testsupport::RunTool(u"node"_s, { u"-e"_s, script }, input);
    return answer ? QString::fromUtf8(*answer).trimmed() : QString();
}

} // namespace

// The checker's JavaScript dialect is a subset of the language: a program
// written in it compiles in a real engine, and a fault that the engine
// rejects, the checker rejects too.
TEST(JavaScriptGrammar, AcceptsExactlyWhatARealEngineAcceptsWithinTheDialect)
{
    ProgramGenerator generator(20240607);
    QStringList programs;
    QList<bool> faulty;
    for (int i = 0; i < 400; ++i) {
        faulty.append(i % 3 == 2);
        programs.append(generator.Program(faulty.last()));
    }
    const QString verdicts = EngineVerdicts(programs);
    ASSERT_EQ(verdicts.size(), programs.size()) << "node must be installed (scripts/install-deps)";

    PageModelFixture fixture;
    for (int i = 0; i < programs.size(); ++i) {
        const std::u16string text = DocumentText(programs[i]).toStdU16String();
        const bool ours = ParseJavaScript(text.c_str(), 1, fixture.Page()) == 0;
        const bool engine = verdicts[i] == u'1';
        EXPECT_EQ(engine, !faulty[i]) << "the engine on:\n" << programs[i].toStdString();
        EXPECT_EQ(ours, engine) << "the checker on:\n"
                                << programs[i].toStdString() << "\nwrote:\n"
                                << fixture.Output().toStdString();
        fixture.ClearOutput();
    }
}
