#include "EditorObjectsFixture.h"
#include "base/ParseErrorReports.h"
#include "base/ScriptArguments.h"
#include "languages/csharp/CSharpParse.h"
#include "languages/csharp/DotNetTypeInfo.h"
#include "scripting/objects/editor/CSharpTokenListener.h"
#include "scripting/objects/editor/CSharpUtilities.h"
#include "scripting/objects/values/Token.h"
#include "support/MainFrameStandIn.h"

// The CSharp object as completion scripts use it: the token tree of an
// editor's text, the type before the caret, the members of a class of the
// file and of the class library.

namespace {

const QByteArray Source = R"(class A
{
    int count;
    string name;
    void F(int a)
    {
        name.
    }
}
)";

} // namespace

TEST(CSharpExpressionCut, NamesBeforeTheCaretInSourceOrder)
{
    struct Case {
        QString line;
        QStringList parts;
    };
    const Case cases[] = {
        { u"x = a.b."_s, { u"a"_s, u"b"_s } },
        { u"name."_s, { u"name"_s } },
        { u"  f(1, g(2)).h["_s, {} },
        { u"  f(1, g(2)).h"_s, { u"f"_s, u"h"_s } },
        { u"  list[i].Count"_s, { u"list"_s, u"Count"_s } },
        { u"x = (a"_s, { u"a"_s } },
        { u"x = 1."_s, {} },
        { u"   "_s, {} },
        { QString(), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutExpressionParts(c.line), c.parts) << c.line.toStdString();
}

TEST_F(EditorObjects, TheCSharpObjectParsesFindsTypesAndListsMembers)
{
    CSourceDoc* document = OpenFile(u"A.cs"_s, Source);
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
function tree(token, depth) {
    var line = depth + token.tokenType + " " + token.string + " @" + token.lineIndex + ":" + token.charIndex;
    log(line);
    var children = token.childList;
    for (var i = 0; children && i < children.count; i++)
        tree(children.item(i), depth + "  ");
}
var e = getActiveEditor();
var root = CSharp.parse(e, false, true);
log("root " + root.attributes);
tree(root, "");
var members = CSharp.getClassMembers(e, "A", 0x0FFF, 1 | 2 | 4 | 8, e.path);
for (var i = 0; i < members.count; i++)
    log(members.item(i).tokenType + " " + members.item(i).string + " " + members.item(i).lineIndex);
var type = CSharp.getVariableType(e, newRange(6, 13, 6, 13));
log("type " + (type ? type.key + " " + type.value : typeof type));
var none = CSharp.getVariableType(e, newRange(1, 1, 1, 1));
log("none " + none.key + " " + none.value);
log("assemblies " + CSharp.addAssemblyList(null));
)")));
    const bool runtime = DotNetTypeInfo() && DotNetTypeInfo()->HasRuntime();
    EXPECT_EQ(log,
        uR"(root -1
file  @0:0
  class A @0:6
    field count @2:8
    field name @3:11
    method F @4:9
      returnType void @4:4
      parameterType int @4:11
      parameterName a @4:15
    end of method  @7:4
  end of class  @8:0
field count : int 2
field name : string 3
method F(int) : void 4
constructor A() -1
)"_s + (runtime ? u"type member System.String\n"_s : u"type undefined\n"_s)
            + uR"(none error No variable found to lookup.
assemblies true
)"_s);
}

TEST_F(EditorObjects, AnEditorOfBlanksParsesToNothing)
{
    CSourceDoc* document = OpenFile(u"Blank.cs"_s, "   \n\t\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(uR"(
log(typeof CSharp.parse(getActiveEditor()));
log(typeof CSharp.parse(null));
)"_s));
    EXPECT_EQ(log, u"undefined\nundefined\n"_s);
}

// "." after a member chain lists the members of the chain's last type:
// each name is a member of the type before it, from a variable or a type
// of the class library on.
TEST_F(EditorObjects, GetVariableTypeFollowsMemberChains)
{
    if (!DotNetTypeInfo() || !DotNetTypeInfo()->HasRuntime())
        GTEST_SKIP() << "needs Mono: its runtime library does not answer";
    CSourceDoc* document = OpenFile(u"Chains.cs"_s, R"(using System;
class A
{
    string name;
    void F(int a)
    {
        name.Trim().Length.
        name.Trim().NoSuchMember.
        Console.Out.
        System.Console.Out.NewLine.
        a.
    }
}
)");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(uR"(
var e = getActiveEditor();
for (var line = 6; line <= 10; line++) {
    var column = e.getLineLength(line);
    var type = CSharp.getVariableType(e, newRange(line, column, line, column));
    log(type ? type.key + " " + type.value : typeof type);
}
)"_s));
    EXPECT_EQ(log, uR"(member System.Int32
undefined
member System.IO.TextWriter
member System.String
member System.Int32
)"_s);
}

// Ranges past the text, reversed, or ending inside a string literal get an
// answer and never a crash: nothing to look up is the "error" association,
// and a line is read backwards without regard to literals, so a name
// inside one is looked up like any other.
TEST_F(EditorObjects, GetVariableTypeAnswersRangesOutsideTheText)
{
    CSourceDoc* document = OpenFile(u"Odd.cs"_s, R"(class A
{
    int count;
    void F()
    {
        string s = "count.
    }
}
)");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(uR"(
var e = getActiveEditor();
var ranges = [[100, 0, 100, 0], [2, 500, 2, 500], [5, 12, 5, 2], [0, 0, 0, 0], [5, 27, 5, 27]];
for (var i = 0; i < ranges.length; i++) {
    var r = ranges[i];
    var type = CSharp.getVariableType(e, newRange(r[0], r[1], r[2], r[3]));
    log(type ? type.key + " " + type.value : typeof type);
}
)"_s));
    const bool runtime = DotNetTypeInfo() && DotNetTypeInfo()->HasRuntime();
    EXPECT_EQ(log, uR"(error No variable found to lookup.
error No variable found to lookup.
error No variable found to lookup.
error No variable found to lookup.
)"_s + (runtime ? u"member System.Int32\n"_s : u"undefined\n"_s));
}

// A C# parse made while the output panel follows an error line marks its
// root as usual but writes no error lines into the output.
TEST(CCSharpTokenListener, WritesErrorsOnlyWhileParseReportsAreOn)
{
    CMainFrameStandIn frame;
    const QByteArray source = "class A {\n void F() {\n  int = ;\n }\n}\n";
    for (const bool reporting : { true, false }) {
        SetReportParseErrors(reporting);
        CCSharpTokenListener listener(u"/src/A.cs"_s, source, true, true);
        ParseCSharpSource(listener);
        SetReportParseErrors(true);
        ASSERT_NE(listener.Root(), nullptr);
        EXPECT_EQ(VariantToInt(static_cast<CXToken*>(listener.Root().get())->GetAttributes(), 0), -1);
        EXPECT_EQ(frame.OutputTexts().filter(u"Syntax Error"_s).size(), reporting ? 1 : 0)
            << frame.Output().toStdString();
        frame.ForgetOutput();
    }
}
