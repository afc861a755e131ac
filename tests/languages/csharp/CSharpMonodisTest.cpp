/*
 * Checks the C# parser against a real compiler: each fixture is compiled with mcs, and what
 * monodis lists of the assembly must equal what the parser reported of the source. Both sides are
 * reduced to a Declared, one from the recorded listener calls and one from four monodis listings.
 * The two reductions have to leave out the same things, so a kind of member newly reported by the
 * parser needs a matching change in FromMonodis. The sets are compared as sorted lists.
 */
#include "CSharpTestSupport.h"
#include "MonoTools.h"
#include "languages/csharp/CSharpParse.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What a source declares, as "Type.Member" names (types by their own name).
struct Declared {
    // Own names only, so types of the same name in different scopes count once.
    QSet<QString> types;
    QSet<QString> methods;
    QSet<QString> fields; // fields and properties, by name alone
};

// Nested types come with slashes and namespaces with dots: "A.B/C" gives C and "A.Shape" gives
// Shape.
QString ShortName(const QString& name)
{
    const QString last = name.section(u'/', -1);
    return last.section(u'.', -1);
}

// The call's first argument: "BeginClass(Shape, 0x0, [])" gives Shape.
QString FirstArgument(const QString& call, int index = 0)
{
    // The closing parenthesis is cut off and the rest split at ", ", so "BeginMethod(0x22, int,
    // Foo, [])" has Foo at index 2. An argument with a comma of its own, such as a return type
    // with two type arguments, would shift the ones after it. An index past the end gives an empty
    // string.
    const QString inside = call.section(u'(', 1).chopped(1);
    return inside.split(u", "_s).value(index);
}

Declared FromParse(const QStringList& calls)
{
    Declared declared;
    // The types still open, innermost last, so a method after a nested type goes to the outer type
    // again.
    QStringList open;
    for (const QString& call : calls) {
        if (call.startsWith(u"BeginClass"_s) || call.startsWith(u"BeginStruct"_s)
            || call.startsWith(u"BeginInterface"_s)) {
            open.append(FirstArgument(call));
            declared.types.insert(open.last());
        } else if (call.startsWith(u"EndClass"_s) || call.startsWith(u"EndStruct"_s)
            || call.startsWith(u"EndInterface"_s)) {
            open.removeLast();
        } else if (call.startsWith(u"BeginMethod"_s)) {
            declared.methods.insert(open.last() + u'.' + FirstArgument(call, 2));
        } else if (call.startsWith(u"AddField"_s)) {
            // An explicitly implemented property such as IList.Count is kept as Count, as the
            // property pass of FromMonodis does.
            declared.fields.insert(FirstArgument(call).section(u'.', -1));
        }
    }
    return declared;
}

bool IsSpecialName(const QString& method)
{
    // The parser reports constructors by another call, and accessors, operators and destructors
    // not as methods. Finalize must match to its end, so FinalizeAll would remain an ordinary
    // method.
    static const QRegularExpression special(u"^(\\.c?ctor|get_|set_|add_|remove_|op_|Finalize$)"_s);
    return special.match(method).hasMatch();
}

// Types, methods and fields of the compiled assembly as monodis lists them.
// Enums and delegates are left out (nothing reports them), and so are
// interface methods, constants, the fields behind events and indexers.
Declared FromMonodis(const QString& assembly)
{
    Declared declared;
    QSet<QString> interfaces;
    static const QRegularExpression typedefRow(u"^\\d+: (\\S+) \\(.*flags=(0x[0-9a-f]+)"_s);
    for (const QString& line : RunTool(u"monodis"_s, { u"--typedef"_s, assembly }).split(u'\n')) {
        const auto match = typedefRow.match(line);
        if (!match.hasMatch() || match.captured(1) == u"(null)"_s)
            continue;
        const QString name = ShortName(match.captured(1));
        declared.types.insert(name);
        // Bit 0x20 marks an interface in the type flags: 0xa1 has it, 0x100001 does not.
        if (match.captured(2).toUInt(nullptr, 16) & 0x20)
            interfaces.insert(name);
    }
    QSet<QString> events;
    QString section;
    QStringList sectionMethods;
    bool delegateSection = false;
    // A section is judged only once all its rows are read, since any row can show that it is a
    // delegate. The first header closes an empty section, which changes nothing.
    auto closeSection = [&] {
        if (delegateSection)
            declared.types.remove(section);
        else if (!interfaces.contains(section))
            for (const QString& method : sectionMethods)
                declared.methods.insert(section + u'.' + method);
        sectionMethods.clear();
        delegateSection = false;
    };
    static const QRegularExpression methodRow(u"^\\d+: .* '?([^' ]+)'? \\(.*\\)  \\(param"_s);
    for (const QString& line : RunTool(u"monodis"_s, { u"--method"_s, assembly }).split(u'\n')) {
        if (line.startsWith(u"##########"_s)) {
            closeSection();
            // Ten hash signs and a space are 11 characters, after which the type name starts.
            section = ShortName(line.mid(11));
            continue;
        }
        const auto match = methodRow.match(line);
        if (!match.hasMatch())
            continue;
        const QString method = match.captured(1);
        // This and the event name are taken before the special names are filtered out, because
        // add_ rows would not get past that filter.
        delegateSection |= line.contains(u"runtime managed"_s);
        if (method.startsWith(u"add_"_s))
            events.insert(method.mid(4));
        // An explicit implementation is named with its interface in front.
        if (!IsSpecialName(method) && !IsSpecialName(method.section(u'.', -1)))
            sectionMethods.append(method);
    }
    // No header follows the last section, so it is closed here.
    closeSection();
    static const QRegularExpression fieldRow(u"^\\d+: .* ([^ ]+): (.*)$"_s);
    // Without this a row before the first header would count for the last type of the method
    // listing.
    section.clear();
    for (const QString& line : RunTool(u"monodis"_s, { u"--fields"_s, assembly }).split(u'\n')) {
        if (line.startsWith(u"##########"_s)) {
            section = ShortName(line.mid(11));
            continue;
        }
        const auto match = fieldRow.match(line);
        if (!match.hasMatch())
            continue;
        // An enum holds its value in a field of this name, which is how its type is recognised and
        // taken out again.
        if (match.captured(1) == u"value__"_s) {
            declared.types.remove(section);
            continue;
        }
        // The event names come from the method pass, which therefore has to run first. They match
        // by name alone, in whatever type the field stands.
        if (!match.captured(2).contains(u"literal"_s) && !events.contains(match.captured(1)))
            declared.fields.insert(match.captured(1));
    }
    // Indexers are listed as properties named Item, and the parser reports none.
    static const QRegularExpression propertyRow(u"^\\d+: .* ([^ ]+) \\("_s);
    for (const QString& line : RunTool(u"monodis"_s, { u"--property"_s, assembly }).split(u'\n')) {
        const auto match = propertyRow.match(line);
        if (match.hasMatch() && match.captured(1) != u"Item"_s)
            declared.fields.insert(match.captured(1).section(u'.', -1));
    }
    return declared;
}

QStringList Sorted(const QSet<QString>& set)
{
    // A QSet has no fixed order; sorting makes equal sets equal lists and a failure readable.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

// Sources that mcs compiles parse without a syntax error, and declare what
// the compiled assembly holds.
TEST(CSharpParser, ReportsWhatMcsCompilesAsMonodisListsIt)
{
    TAVELIN_REQUIRE_MONO();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& fixture : { u"Shapes.cs"_s, u"Statements.cs"_s }) {
        // Each fixture gets an assembly of its own, such as Shapes.cs.dll, in a folder that is
        // removed at the end of the test.
        const QString assembly = folder.filePath(fixture + u".dll"_s);
        CompileWithMcs({ CSharpFixture(fixture) }, assembly);
        QFile source(CSharpFixture(fixture));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QStringList calls = ParseCalls(source.readAll().toStdString());
        for (const QString& call : calls)
            EXPECT_FALSE(call.startsWith(u"OnSyntaxError"_s))
                << fixture.toStdString() << ": " << call.toStdString();
        const Declared parsed = FromParse(calls);
        const Declared compiled = FromMonodis(assembly);
        EXPECT_EQ(Sorted(parsed.types), Sorted(compiled.types)) << fixture.toStdString();
        EXPECT_EQ(Sorted(parsed.methods), Sorted(compiled.methods)) << fixture.toStdString();
        EXPECT_EQ(Sorted(parsed.fields), Sorted(compiled.fields)) << fixture.toStdString();
    }
}
