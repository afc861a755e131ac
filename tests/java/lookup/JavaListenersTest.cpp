// The Java parse listeners behind the Java object: the token tree, the
// factors, the members of a class and the type of a name at a caret.

#include "java/classes/JdkLocation.h"
#include "java/lookup/JavaFactorsListener.h"
#include "java/lookup/JavaMemberLookup.h"
#include "java/lookup/JavaMembersListener.h"
#include "java/lookup/JavaTokenListener.h"
#include "java/lookup/JavaVariableTypeListener.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A token tree as indented lines: "type text @line:char [attributes]".
QStringList Tree(const std::vector<CJavaTreeToken>& tokens)
{
    QStringList out;
    // A lambda cannot name itself inside its own initializer, so it receives itself as the first
    // argument to recurse.
    const auto describe = [&](auto&& self, int index, int depth) -> void {
        const CJavaTreeToken& token = tokens[std::size_t(index)];
        QString line = QString(depth * 2, u' ') + token.type + u' ' + token.text + u" @"_s
            + QString::number(token.line) + u':' + QString::number(token.character);
        // Attributes are optional, and the brackets appear only when they are set, so "[0]" and no
        // brackets are different results.
        if (token.attributes)
            line += u" ["_s + QString::number(*token.attributes) + u']';
        out << line;
        // Children are found by scanning the whole list for tokens whose parent is this index, so
        // siblings keep their order in the list. A token that does not lead back to index 0 is not
        // printed.
        for (int child = 0; child < int(tokens.size()); ++child) {
            if (tokens[std::size_t(child)].parent == index)
                self(self, child, depth + 1);
        }
    };
    if (!tokens.empty())
        describe(describe, 0, 0);
    return out;
}

// Super entries show two spaces, as in "super  superclass B [0]", because their text itself begins
// with a space.
QStringList Texts(const std::vector<CJavaMemberToken>& members)
{
    QStringList out;
    for (const CJavaMemberToken& member : members)
        out << member.m_type + u' ' + member.m_text + u" ["_s + QString::number(member.m_attributes) + u']';
    return out;
}

} // namespace

TEST(CJavaTokenListener, BuildsTheTreeOfTypesMembersParametersAndLocals)
{
    CJavaTokenListener listener(u"/p/A.java"_s, u"class A { int n; void f(int x) { int y; } }"_s,
        CJavaTokenListener::Errors::Reported, CJavaTokenListener::Fields::Included);
    listener.Parse();
    // Lines and characters count from zero. A local variable is listed as a field below its
    // method, and the "end of" tokens are siblings of what they close: "end of method" sits beside
    // f, at the closing brace, character 40.
    EXPECT_EQ(Tree(listener.Tokens()).join(u'\n').toStdString(),
        QStringList(
            { u"file  @0:0 [0]"_s, u"  class A @0:6 [0]"_s, u"    field n @0:14 [0]"_s,
                u"    method f @0:22 [0]"_s, u"      returnType void @0:17 [0]"_s,
                u"      parameterType int @0:24"_s, u"      parameterName x @0:28"_s,
                u"      field y @0:37 [0]"_s, u"    end of method  @0:40"_s, u"  end of class  @0:42"_s })
            .join(u'\n')
            .toStdString());
}

TEST(CJavaTokenListener, LeavesFieldsOutOnRequestAndTreatsInterfacesAsClasses)
{
    CJavaTokenListener listener(u""_s,
        u"interface I { int N = 1; void f(); }\nclass C { int v; void g() { int w; } }"_s,
        CJavaTokenListener::Errors::Reported, CJavaTokenListener::Fields::Skipped);
    listener.Parse();
    const QStringList tree = Tree(listener.Tokens());
    EXPECT_TRUE(tree.contains(u"  class I @0:10 [0]"_s)) << tree.join(u'\n').toStdString();
    EXPECT_FALSE(tree.join(u'\n').contains(u"field N"_s));
    EXPECT_FALSE(tree.join(u'\n').contains(u"field v"_s));
    EXPECT_TRUE(tree.join(u'\n').contains(u"field w"_s)) << "locals are listed whatever the option";
    // The interface closes with the same "end of class" token as the class, which makes two.
    EXPECT_EQ(tree.filter(u"  end of class"_s).size(), 2) << tree.join(u'\n').toStdString();
}

TEST(CJavaTokenListener, MarksTheRootAndReportsEachErrorLineOnce)
{
    CMainFrameStandIn frame;
    const QString source = u"class A {\n void f() {\n  int = ;\n  int = ;\n }\n}\n"_s;
    {
        CJavaTokenListener listener(u"/src/A.java"_s, source, CJavaTokenListener::Errors::Reported,
            CJavaTokenListener::Fields::Included);
        listener.Parse();
        EXPECT_EQ(listener.Tokens().front().attributes, -1);
    }
    EXPECT_EQ(frame.OutputTexts().filter(u"Syntax Error"_s).size(), 2) << frame.Output().toStdString();
    EXPECT_TRUE(frame.Output().contains(u"File \"/src/A.java\" Line 3: Syntax Error"_s))
        << frame.Output().toStdString();
    // The earlier messages must go, or the check for empty output at the end would see them.
    frame.ForgetOutput();
    CJavaTokenListener unnamed(
        u""_s, source, CJavaTokenListener::Errors::Reported, CJavaTokenListener::Fields::Included);
    unnamed.Parse();
    // The root is marked -1 even when no message is written, so a caller can still tell that the
    // parse met errors.
    EXPECT_EQ(unnamed.Tokens().front().attributes, -1);
    EXPECT_TRUE(frame.Output().isEmpty()) << "an unnamed source writes no error";
}

TEST(CJavaTokenListener, CountsCharactersInUnitsOfTheText)
{
    CJavaTokenListener listener(u""_s, u"class Ä { String s = \"ö\"; int ü; }"_s,
        CJavaTokenListener::Errors::Silent, CJavaTokenListener::Fields::Included);
    listener.Parse();
    const QStringList tree = Tree(listener.Tokens());
    EXPECT_TRUE(tree.contains(u"  class Ä @0:6 [0]"_s)) << tree.join(u'\n').toStdString();
    // The name stands at character 30 of the text. Counted in UTF-8 bytes it would be 32, since Ä
    // and ö before it take two bytes each.
    EXPECT_TRUE(tree.contains(u"    field ü @0:30 [0]"_s)) << tree.join(u'\n').toStdString();
}

// The wanted class is given with its package. Members of Inner are left out, but after(), which
// follows Inner, must be listed again. The numbers in brackets show 4 for public, 8 for both
// protected and no modifier, and 16 for private.
TEST(CJavaMembersListener, ListsTheWantedClassWithLabelsAndSuperTypes)
{
    const QString source = u"package p;\npublic class A extends B { private int n; public A() {} "
                           "protected String get(int i) throws IOException { return null; } "
                           "class Inner { int hidden; } void after() {} }"_s;
    CJavaMemberOptions options { 0x4 | 0x8 | 0x10, 0, true, true, true, true, true, true };
    CJavaMembersListener listener(u"p.A"_s, source, options, {}, {});
    listener.Parse();
    EXPECT_EQ(Texts(listener.Members()),
        (QStringList { u"super  superclass B [0]"_s, u"field n : int [16]"_s, u"constructor A() [4]"_s,
            u"method get(int i) throws IOException : String [8]"_s, u"method after() : void [8]"_s }));
    EXPECT_TRUE(listener.MetParameterlessConstructor());
}

TEST(CJavaMembersListener, FiltersByModifiersAndCountsInterfaceMembersPublic)
{
    // The third value is a mask of which one shared bit is enough: f() with 8 passes 0xFFF. The
    // fourth drops a member even when the mask admits it, as with the static field s. Super
    // entries are listed with 0 under either filter. The class in package q gives nothing because
    // it is asked for as plain "C".
    const struct {
        QString source;
        QString wanted;
        int required;
        int excluded;
        QStringList expected;
    } cases[] = {
        { u"class C { void f() {} private void g() {} }"_s, u"C"_s, 0x8, 0,
            { u"super  superclass java.lang.Object [0]"_s, u"method f() : void [8]"_s } },
        { u"interface I { void f(); }"_s, u"I"_s, 0x4, 0, { u"method f() : void [4]"_s } },
        { u"package q; class C { void f() {} }"_s, u"C"_s, 0xFFF, 0, {} },
        { u"class C { static int s; int i; }"_s, u"C"_s, 0xFFF, 0x20,
            { u"super  superclass java.lang.Object [0]"_s, u"field i : int [8]"_s } },
        // A member still being typed has no name to list yet.
        { u"class C {\n  int a;\n  String"_s, u"C"_s, 0xFFF, 0,
            { u"super  superclass java.lang.Object [0]"_s, u"field a : int [8]"_s } },
    };
    for (const auto& each : cases) {
        CJavaMemberOptions options { each.required, each.excluded, true, true, false, true, false, false };
        CJavaMembersListener listener(each.wanted, each.source, options, {}, {});
        listener.Parse();
        EXPECT_EQ(Texts(listener.Members()), each.expected) << each.source.toStdString();
    }
}

TEST(CJavaFactorsListener, ResolvesSuperTypesAndMembersThroughPackageAndImports)
{
    QTemporaryDir sources;
    // B is neither imported nor declared in the text, so p.B can only come from this file in the
    // package's folder.
    ASSERT_TRUE(testsupport::WriteFile(sources.filePath(u"p/B.java"_s), "package p; class B {}"));
    const QString text = u"package p;\nimport java.util.List;\nclass A extends B implements List, D {\n"
                         "  String[] names;\n  void f(Map m) { int k; g(k); }\n}"_s;
    CJavaFactorsListener listener(u"A.java"_s, text, { sources.path() }, PlatformClassArchives());
    listener.Parse();
    // The tree is one string, so each expected text is a fragment of it: its leading spaces set a
    // least depth, and the field type leaves its position open. D and Map match no import, package
    // or java.lang class and stay as written. The extends and implements tokens carry the position
    // of the class name.
    const QString tree = Tree(listener.Tokens()).join(u'\n');
    // A's own file is not in the source folder, so its name stays as written.
    for (const QString& expected :
        { u"  class A @2:6 [0]"_s, u"    extends p.B @2:6 [0]"_s, u"    implements java.util.List @2:6 [0]"_s,
            u"    implements D @2:6 [0]"_s, u"    fieldType java.lang.String"_s,
            u"      fieldName names @3:11"_s, u"      parameterType Map @4:9"_s,
            u"        parameterName m @4:13"_s, u"      localType int @4:18 [0]"_s, u"      call g @4:25"_s })
        EXPECT_TRUE(tree.contains(expected)) << expected.toStdString() << "\n" << tree.toStdString();
}

TEST(CJavaVariableTypeListener, FindsTheInnermostDeclarationBeforeTheCaret)
{
    // The first two cases differ only in scope: the local n hides the field while f is open, and
    // is gone again in g. In the next two, "this" gives the class with its package and "super" the
    // name after extends.
    const struct {
        QString text; // the caret is at the end
        QString name;
        QString type;
        bool isType;
    } cases[] = {
        { u"class A { int n; void f() { String n; n."_s, u"n"_s, u"java.lang.String"_s, false },
        { u"class A { int n; void f() { String n; } void g() { n."_s, u"n"_s, u"int"_s, false },
        { u"package p; class B extends A { void f() { this."_s, u"this"_s, u"p.B"_s, false },
        { u"class B extends A { void f() { super."_s, u"super"_s, u"A"_s, false },
        { u"class A { void f() { String."_s, u"String"_s, u"java.lang.String"_s, true },
        { u"class A { void f(String args[]) { args."_s, u"args"_s, QString(), false },
        { u"class A { int v[]; void f() { v."_s, u"v"_s, u"int"_s, false },
    };
    for (const auto& each : cases) {
        // Each case gets a new guard, so nothing one lookup leaves in it reaches the next.
        CJavaLookupGuard guard;
        // The size passed on is in UTF-8 bytes. It marks the end of the text because each text is
        // a single line.
        const QByteArray bytes = each.text.toUtf8();
        CJavaVariableTypeListener listener(
            QString(), each.name, 1, int(bytes.size()), bytes, {}, PlatformClassArchives(), guard);
        listener.Parse();
        const std::optional<CJavaFoundType> found = listener.GetFoundType();
        // A missing result and a found one with an empty type count as equal here, which is all
        // the args case asks for. The next check on isType is therefore made only when there is a
        // type.
        EXPECT_EQ(found ? found->type : QString(), each.type) << each.text.toStdString();
        if (found && !each.type.isEmpty()) {
            EXPECT_EQ(found->isType, each.isType) << each.text.toStdString();
        }
    }
}

TEST(CJavaVariableTypeListener, EndsOnTypesThatExtendEachOtherAndOnSelfImports)
{
    QTemporaryDir sources;
    ASSERT_TRUE(testsupport::WriteFile(sources.filePath(u"A.java"_s), "class A extends B { }"));
    ASSERT_TRUE(testsupport::WriteFile(sources.filePath(u"B.java"_s), "class B extends A { }"));
    ASSERT_TRUE(testsupport::WriteFile(
        sources.filePath(u"p/S.java"_s), "package p; import p.S; class S extends S { }"));
    // The first text runs into the circle A, B, A; the second meets a class that extends itself
    // and imports its own name. Since "missing" is declared nowhere, the search goes through all
    // super types, and the test passes only if it comes to an end.
    for (const QString& text : { u"class C extends A { void f() { missing."_s,
             u"package p; import p.S; class T extends S { void f() { missing."_s }) {
        CJavaLookupGuard guard;
        const QByteArray bytes = text.toUtf8();
        CJavaVariableTypeListener listener(
            QString(), u"missing"_s, 1, int(bytes.size()), bytes, { sources.path() }, {}, guard);
        listener.Parse();
        EXPECT_FALSE(listener.GetFoundType().has_value()) << text.toStdString();
    }
}

TEST(CJavaVariableTypeListener, FindsAFieldDeclaredInASuperClassSource)
{
    QTemporaryDir sources;
    ASSERT_TRUE(testsupport::WriteFile(
        sources.filePath(u"p/Base.java"_s), "package p; import java.util.List; class Base { List items; }"));
    // This text has no import, so the full name of List must come from the import in Base.java,
    // where the field is declared. No class archives are passed that could supply it.
    const QByteArray text = "package p; class D extends Base { void f() { items.";
    CJavaLookupGuard guard;
    CJavaVariableTypeListener listener(
        QString(), u"items"_s, 1, int(text.size()), text, { sources.path() }, {}, guard);
    listener.Parse();
    const std::optional<CJavaFoundType> found = listener.GetFoundType();
    // An ASSERT ends the test here, as the next line reads through the optional.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->type, u"java.util.List"_s);
}
