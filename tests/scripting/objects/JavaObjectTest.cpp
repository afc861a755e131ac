// The Java object's parse and completion members as a script meets them: the
// lookups' answers arrive as tokens, lists and associations.

#include "EditorObjectsFixture.h"
#include "java/JavaTestSupport.h"
#include "java/classes/JdkLocation.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/java/JavaUtilities.h"

namespace {

// Each test gets a fresh Java object, published to every script site under the name `Java` before
// the test body runs. That is why the scripts below can use `Java` without creating it.
class JavaObject : public EditorObjects {
protected:
    JavaObject() { CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities)); }
    // The shared object belongs to the script site class, not to this fixture, so an empty pointer
    // takes its place before the next test.
    ~JavaObject() override { CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr()); }

    // Writes each token of a tree as "depth type text @line:char [attributes]".
    static QString TreeWriter()
    {
        // Tokens without numeric attributes print no brackets, and the `children &&` test lets a
        // leaf have no child list at all.
        return u"function tree(t, depth) {\n"
               u"  log(depth + \" \" + t.tokenType + \" \" + t.string + \" @\" + t.lineIndex + \":\" + "
               u"t.charIndex"
               u" + (typeof t.attributes == \"number\" ? \" [\" + t.attributes + \"]\" : \"\"));\n"
               u"  var children = t.childList;\n"
               u"  for (var i = 0; children && i < children.count; i++) tree(children.item(i), depth + 1);\n"
               u"}\n"_s;
    }
};

} // namespace

TEST_F(JavaObject, ParseAndFactorsGiveTokenTreesWithPlacesAndModifiers)
{
    ASSERT_NE(OpenFile(u"A.java"_s, "class A {\n  public int n;\n  void f(int x) { }\n}\n"), nullptr);
    // Places count from zero: in "  public int n;" the name n stands at 1:13. The two trees nest
    // differently: parse puts parameterName beside parameterType, while getFactors puts it below.
    // The folder is cut from the file token's text because it changes from run to run.
    const QString log = Run(u"JScript"_s, JScript(TreeWriter() + uR"(
var e = getActiveEditor();
tree(Java.parse(e, false, true), 0);
log("--");
var factors = Java.getFactors(e, newList(), newList());
log(factors.string.replace(/.*\//, "") + " " + factors.childList.count);
tree(factors.childList.item(0).childList.item(2), 0);
)"_s));
    EXPECT_EQ(log.toStdString(),
        "0 file  @0:0 [0]\n1 class A @0:6 [0]\n2 field n @1:13 [4]\n2 method f @2:7 [0]\n"
        "3 returnType void @2:2 [0]\n3 parameterType int @2:9\n3 parameterName x @2:13\n"
        "2 end of method  @2:18\n1 end of class  @3:0\n--\nA.java 1\n"
        "0 method f @2:7 [0]\n1 returnType void @2:2 [0]\n1 parameterType int @2:9\n2 parameterName x "
        "@2:13\n");
}

TEST_F(JavaObject, MembersTypesAndLinesArriveAsListsAndAssociations)
{
    // The content of java.util and the members of java.lang.Object come from a JDK.
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    ASSERT_NE(OpenFile(u"B.java"_s,
                  "import java.util.*;\nclass B {\n  private long size;\n  B(int n) { }\n  void f() {\n"
                  "    java.util.\n  }\n}\n"),
        nullptr);
    const QString log = Run(u"JScript"_s, JScript(uR"(
var e = getActiveEditor();
var members = Java.getClassMembers(e, "B", 0x1C, 0x1 | 0x4 | 0x8 | 0x10, "");
for (var i = 0; i < members.count; i++) {
  var m = members.item(i);
  log(m.tokenType + " " + m.string + " @" + m.lineIndex + ":" + m.charIndex + " [" + m.attributes + "]");
}
var list = Java.getVariableType(e, newRange(5, 14, 5, 14));
log(list.key + "|" + list.value + " named " + list.name + " " + (list.info.count > 10));
var first = list.info.item(0);
log(first.tokenType + " @" + first.lineIndex + ":" + first.charIndex + " [" + first.attributes + "]");
var type = Java.getVariableType(e, "size"); // the end of the text is outside the class
log(type.key + "|" + type.value);
var compiled = Java.getClassMembers(e, "java.lang.Object", 0x04, 0x4, "");
log(compiled.item(0).string + " @" + compiled.item(0).lineIndex + ":" + compiled.item(0).charIndex);
var line = Java.getClassnameForSource(3, e.path, "", newList());
log("[" + line.key + "] " + line.value);
)"_s));
    EXPECT_EQ(log.toStdString(),
        "super  superclass java.lang.Object @1:6 [0]\nfield size : long @2:15 [16]\n"
        "constructor B(int n) @3:2 [8]\njava.util|list named java.util true\nclass @0:0 [0]\n"
        "Syntax error|error\nObject() @-1:-1\n[] false\n");
}
