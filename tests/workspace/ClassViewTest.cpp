// The class view: the Java parse and the C# outline reader on sources, the builder
// filling a tree from real files and following their changes, and the
// container view a parse script fills the tree through.

#include "ModelTree.h"
#include "ScopedPreference.h"
#include "base/DocumentRequestRecords.h"
#include "base/HelperPreferences.h"
#include "languages/csharp/CSharpParse.h"
#include "platform/MessageHub.h"
#include "platform/Profile.h"
#include "scripting/objects/documents/ContainerView.h"
#include "support/MainFrameStandIn.h"
#include "support/ScopedSettingsProfile.h"
#include "support/TestSupport.h"
#include "support/TreeItems.h"
#include "workspace/classview/CSharpClassTreeListener.h"
#include "workspace/classview/ClassTreeBuilder.h"
#include "workspace/classview/JavaParser.h"
#include "workspace/classview/RecordedOutline.h"
#include "workspace/panel/ClassTreeView.h"
#include "workspace/panel/OpenWindowsView.h"
#include "workspace/tree/BuilderSignals.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::WriteFile;

namespace {

// Records what a reader reports as lines "parent > text [image] :line",
// merging equal texts under one parent as the builder does.
class CRecordingOutline final : public IClassOutlineBuilder {
public:
    TreeItemHandle AddMemberNode(int image, const QString& name, TreeItemHandle parent, int line) override
    {
        return Add(parent, name, image, line);
    }
    TreeItemHandle AddMemberGroupNode(TreeItemHandle parent, const QString& name, int image, bool) override
    {
        return Add(parent, name, image, -1);
    }
    TreeItemHandle AddLeafNode(
        TreeItemHandle parent, int line, int image, const QString& label, const QString& suffix) override
    {
        return Add(parent, label + suffix, image, line);
    }
    TreeItemHandle AddClassNode(int image, TreeItemHandle parent, const QString& name) override
    {
        return Add(parent, name, image, -1);
    }
    TreeItemHandle ViewRoot() const override { return ViewRootNode; }

    QStringList lines;
    int stopAfter = -1; // answers none from this call on

private:
    TreeItemHandle Add(TreeItemHandle parent, const QString& text, int image, int line)
    {
        if (stopAfter >= 0 && m_calls++ >= stopAfter)
            return NoTreeItem;
        const QString path = (parent == Root ? QString() : m_paths.at(parent) + u" > "_s) + text;
        for (const auto& [item, known] : m_paths)
            if (known == path)
                return item;
        const TreeItemHandle item { 0, m_paths.size() + 2 };
        m_paths[item] = path;
        lines << u"%1 [%2] :%3"_s.arg(path).arg(image).arg(line);
        return item;
    }

public:
    static constexpr TreeItemHandle Root { 0, 1 };
    // The view's own root, above the file's node.
    static constexpr TreeItemHandle ViewRootNode { 0, 0 };

private:
    std::map<TreeItemHandle, QString> m_paths { { ViewRootNode, u"(view)"_s } };
    int m_calls = 0;
};

// The outline as lines of text (a failure shows both sides readably).
std::string JavaOutline(const QString& source, const CJavaOutlineOptions& options = {})
{
    CRecordingOutline outline;
    CJavaParser(source.toUtf8(), outline, CRecordingOutline::Root, options).Parse();
    return outline.lines.join(u'\n').toStdString();
}

std::string Lines(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

} // namespace

TEST(CJavaParser, ClassesMembersAndTheirPictures)
{
    EXPECT_EQ(JavaOutline(u"public class A extends B { private int n; public A(int n) {} "
                          u"static void f(String s, int i) {} }"_s),
        Lines({
            u"A [3] :1"_s,
            u"A > Fields [0] :-1"_s,
            u"A > Fields > n [10] :1"_s,
            u"A > Constructors [0] :-1"_s,
            u"A > Constructors > A(int) [12] :1"_s,
            u"A > f(String,int): void [15] :1"_s,
        }));

    const QString source = uR"(package com.acme;
import java.util.*;
/** A class { with braces } in its comment. */
@SuppressWarnings({"unchecked", "rawtypes"})
public class Main<T> extends Base implements Runnable {
    private static final String BRACE = "}{";
    protected char quote = '}';
    int[] table = { 1, 2 };
    public Main() { this(0); }
    private Main(int start, java.util.Map m) { }
    @Override public void run() { if (true) { } }
    public static <K extends Comparable<K>> List<K> sorted(final Collection<? extends K> items, int... more) { return null; }
    void put(int key) { }
    void put(String key) { }
    interface Listener { static void changed(Map<String, Integer> values); int LIMIT = 5; }
    static class Colour { private final String code = ""; }
}
class Helper { }
)"_s;
    EXPECT_EQ(JavaOutline(source),
        Lines({
            u"Main [3] :5"_s,
            u"Main > Fields [0] :-1"_s,
            u"Main > Fields > BRACE [11] :6"_s,
            u"Main > Fields > quote [8] :7"_s,
            u"Main > Fields > table [8] :8"_s,
            u"Main > Constructors [0] :-1"_s,
            u"Main > Constructors > Main() [12] :9"_s,
            u"Main > Constructors > Main(int,java.util.Map) [16] :10"_s,
            u"Main > run(): void [12] :11"_s,
            u"Main > sorted(Collection,int...): List [13] :12"_s,
            u"Main > put(int): void [14] :13"_s,
            u"Main > put(String): void [14] :14"_s,
            u"Main > Listener [4] :15"_s,
            u"Main > Listener > changed(Map): void [12] :15"_s,
            u"Main > Listener > Fields [0] :-1"_s,
            u"Main > Listener > Fields > LIMIT [8] :15"_s,
            u"Main > Colour [4] :16"_s,
            u"Main > Colour > Fields [0] :-1"_s,
            u"Main > Colour > Fields > code [10] :16"_s,
            u"Helper [4] :18"_s,
        }));
}

TEST(CJavaParser, TheWorkspaceSettingsChooseWhichFieldsAndLocalsShow)
{
    const QString source = uR"(class A {
    int a, b;
    void f() {
        int local;
        class Inner { int x; }
        Runnable r = new Runnable() { public void run() { } };
    }
}
)"_s;
    struct Case {
        CJavaOutlineOptions options;
        QStringList expected;
    };
    const Case cases[] = {
        // Classes inside a method show under it; their fields only where the
        // method's locals do.
        { { 0, 0, 0 },
            { u"A [4] :1"_s, u"A > f(): void [14] :3"_s, u"A > f(): void > Inner [4] :5"_s,
                u"A > f(): void > r [Runnable-0] [4] :6"_s,
                u"A > f(): void > r [Runnable-0] > run(): void [12] :6"_s } },
        { { 0, 0, 1 },
            { u"A [4] :1"_s, u"A > Fields [0] :-1"_s, u"A > Fields > a [8] :2"_s, u"A > f(): void [14] :3"_s,
                u"A > f(): void > Inner [4] :5"_s, u"A > f(): void > r [Runnable-0] [4] :6"_s,
                u"A > f(): void > r [Runnable-0] > run(): void [12] :6"_s } },
        { { 1, 1, 1 },
            { u"A [4] :1"_s, u"A > Fields [0] :-1"_s, u"A > Fields > a [8] :2"_s, u"A > f(): void [14] :3"_s,
                u"A > f(): void > Fields [0] :-1"_s, u"A > f(): void > Fields > local [8] :4"_s,
                u"A > f(): void > Inner [4] :5"_s, u"A > f(): void > Inner > Fields [0] :-1"_s,
                u"A > f(): void > Inner > Fields > x [8] :5"_s, u"A > f(): void > r [Runnable-0] [4] :6"_s,
                u"A > f(): void > r [Runnable-0] > run(): void [12] :6"_s,
                u"A > f(): void > Fields > r [8] :6"_s } },
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(JavaOutline(source, testCase.options), Lines(testCase.expected))
            << testCase.options.addMethodClasses << testCase.options.addMethodFields
            << testCase.options.addClassFields;
}

TEST(CJavaParser, AStopKeepsWhatCameBeforeAndBrokenTextReadsWithoutHarm)
{
    const QString source = u"class A { int x; void f() { } }\nclass B { }\n"_s;
    CRecordingOutline outline;
    outline.stopAfter = 1;
    CJavaParser(source.toUtf8(), outline, CRecordingOutline::Root, {}).Parse();
    EXPECT_EQ(outline.lines, QStringList { u"A [4] :1"_s });

    // What comes before and after a declaration the parse cannot read still shows.
    EXPECT_EQ(JavaOutline(u"class A { int x; void f() { x = ->; } void g() { } }"_s),
        Lines({ u"A [4] :1"_s, u"A > Fields [0] :-1"_s, u"A > Fields > x [8] :1"_s,
            u"A > f(): void [14] :1"_s, u"A > g(): void [14] :1"_s }));
    for (const QString& broken : { u"class { ( ; } } }"_s, u"class A { void f("_s, u"\"unclosed {"_s,
             u"}}}}"_s, u"{{{{"_s, u"/* unterminated"_s })
        JavaOutline(broken);
}

// A member still being typed at the end of a class has no name yet: the
// parse reports it as a field without a declarator text, which is no node.
TEST(CJavaParser, AMemberBeingTypedAtTheEndOfAClassShowsNoNamelessField)
{
    const struct {
        QString source;
        QStringList outline;
    } cases[] = {
        { u"interface M{n"_s, { u"M [4] :1"_s } },
        { u"class M {\n  int a;\n  String"_s,
            { u"M [4] :1"_s, u"M > Fields [0] :-1"_s, u"M > Fields > a [8] :2"_s } },
    };
    for (const auto& each : cases)
        EXPECT_EQ(JavaOutline(each.source), Lines(each.outline)) << each.source.toStdString();
}

// A field created with a diamond showed as a node without a name, and a text
// block's lines were read as code, costing the method around it.
TEST(CJavaParser, DiamondsAndTextBlocksKeepTheDeclarationsAroundThem)
{
    const QString source = uR"(class Cart {
    private final List<Item> items = new ArrayList<>();
    protected Map<String, List<Item>> byName = new HashMap< >();
    private static String describe(List<Item> list) {
        return """
            items: { "quoted" \""" }
            """ + list.size();
    }
    void add(Item item) { items.add(item); }
}
)"_s;
    EXPECT_EQ(JavaOutline(source),
        Lines({
            u"Cart [4] :1"_s,
            u"Cart > Fields [0] :-1"_s,
            u"Cart > Fields > items [10] :2"_s,
            u"Cart > Fields > byName [8] :3"_s,
            u"Cart > describe(List): String [17] :4"_s,
            u"Cart > add(Item): void [14] :9"_s,
        }));
}

// A lambda's parameters and its body's locals belong to the code around it:
// in a field's initializer they are no fields of the class, in a method they
// show with the method's locals where the settings show those.
TEST(CJavaParser, ALambdaInAnInitializerAddsNoFieldAndInAMethodItsParametersAreLocals)
{
    const QString source = uR"(class Handlers {
    Runnable r = () -> { int hidden = 1; };
    java.util.function.Function<String, Integer> p = s -> s.length();
    void run(java.util.List<String> names) {
        names.forEach(name -> { int length = name.length(); });
    }
}
)"_s;
    EXPECT_EQ(JavaOutline(source),
        Lines({
            u"Handlers [4] :1"_s,
            u"Handlers > Fields [0] :-1"_s,
            u"Handlers > Fields > r [8] :2"_s,
            u"Handlers > Fields > p [8] :3"_s,
            u"Handlers > run(java.util.List): void [14] :4"_s,
        }));
    EXPECT_EQ(JavaOutline(source, { 1, 1, 1 }),
        Lines({
            u"Handlers [4] :1"_s,
            u"Handlers > Fields [0] :-1"_s,
            u"Handlers > Fields > r [8] :2"_s,
            u"Handlers > Fields > p [8] :3"_s,
            u"Handlers > run(java.util.List): void [14] :4"_s,
            u"Handlers > run(java.util.List): void > Fields [0] :-1"_s,
            u"Handlers > run(java.util.List): void > Fields > name [8] :5"_s,
            u"Handlers > run(java.util.List): void > Fields > length [8] :5"_s,
        }));
}

// A record is a class whose components are private final fields and whose
// compact constructor takes them; a switch expression in a method costs no
// member after it.
TEST(CJavaParser, RecordsAndSwitchExpressionsKeepTheirClassesAndMembers)
{
    const QString source = uR"(public record Point(int x, int y) implements Shape {
    public Point {
    }
    double length() {
        return switch (x) {
            case 0 -> y;
            default -> { yield Math.hypot(x, y); }
        };
    }
    static Point origin() { return new Point(0, 0); }
}
)"_s;
    EXPECT_EQ(JavaOutline(source),
        Lines({
            u"Point [3] :1"_s,
            u"Point > Fields [0] :-1"_s,
            u"Point > Fields > x [10] :1"_s,
            u"Point > Fields > y [10] :1"_s,
            u"Point > Constructors [0] :-1"_s,
            u"Point > Constructors > Point(int,int) [12] :2"_s,
            u"Point > length(): double [14] :4"_s,
            u"Point > origin(): Point [15] :10"_s,
        }));
}

// An outline read away from the tree (as the builder's worker threads read
// sources) and replayed makes the same calls in the same order as the parse
// made straight into the tree, and ends where the tree refuses a node.
TEST(CRecordedOutline, ReplaysTheSameCallsAndStopsWhereTheTargetRefuses)
{
    const QString source = uR"(public class Shop {
    int count;
    static class Item { String name; Item(String name) {} }
    record Price(long cents) {}
    void sell(Item item) { Runnable r = new Runnable() { public void run() {} }; }
    Shop() {}
}
class Tail { int last; }
)"_s;
    CJavaOutlineOptions options;
    options.addMethodFields = 1;
    options.addMethodClasses = 1;
    for (const int stopAfter : { -1, 0, 3, 7 }) {
        CRecordingOutline direct;
        direct.stopAfter = stopAfter;
        CJavaParser(source.toUtf8(), direct, CRecordingOutline::Root, options).Parse();

        CRecordingOutline live;
        CRecordedOutline recorded(live);
        CJavaParser(source.toUtf8(), recorded, CRecordedOutline::FileNode(), options).Parse();
        CRecordingOutline replayed;
        replayed.stopAfter = stopAfter;
        recorded.Replay(replayed, CRecordingOutline::Root);
        EXPECT_EQ(Lines(replayed.lines), Lines(direct.lines)) << "stopping after " << stopAfter;
        if (stopAfter < 0) {
            EXPECT_GT(direct.lines.size(), 10);
        }
    }
}

namespace {

class ClassView : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString Root() const { return m_folder.path(); }

    // Serves the builder's tree calls until the condition holds (or the time passed).
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            if (done())
                return true;
            platform::MessageHub::WaitPumping([] { return false; }, platform::WaitTime(20));
        }
        return done();
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ClassView, FoldersFillLazilyWithTheOutlineOfTheirSourcesAndFollowChanges)
{
    const QString main = Root() + u"/com/acme/Main.java"_s;
    WriteFile(main, "public class Main {\n int f;\n int f;\n void g(int x) { }\n void g(String s) { }\n}\n");
    WriteFile(Root() + u"/com/acme/notes"_s, "no extension: shown as a file");
    WriteFile(Root() + u"/com/acme/data.unknownkind"_s, "not shown");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CClassTreeBuilder builder(tree, nullptr, true);
    builder.Start(root, Root());
    builder.SignalVisible();

    ASSERT_TRUE(WaitFor([&] { return tree.Child(root, u"com"_s) != NoTreeItem; }));
    const TreeItemHandle com = tree.Child(root, u"com"_s);
    EXPECT_TRUE(tree.Children(com).empty()) << "a folder is built when it is first expanded";
    tree.ExpandLazyFolders(builder);
    ASSERT_TRUE(WaitFor([&] { return tree.Child(com, u"acme"_s) != NoTreeItem; }));
    const TreeItemHandle acme = tree.Child(com, u"acme"_s);
    tree.ExpandLazyFolders(builder);
    ASSERT_TRUE(WaitFor([&] { return tree.Child(acme, u"Main"_s) != NoTreeItem; }));
    const TreeItemHandle mainClass = tree.Child(acme, u"Main"_s);
    ASSERT_TRUE(WaitFor([&] { return tree.Labels(mainClass).size() == 3; }));
    // Classes sort before the files of their folder; one node for the twice-declared field, two for the
    // overloads.
    EXPECT_EQ(tree.Labels(acme), (QStringList { u"Main"_s, u"notes"_s }));
    EXPECT_EQ(tree.Labels(mainClass), (QStringList { u"Fields"_s, u"g(int): void"_s, u"g(String): void"_s }));
    EXPECT_EQ(tree.Labels(tree.Child(mainClass, u"Fields"_s)), QStringList { u"f"_s });
    const auto record = std::dynamic_pointer_cast<CClassItemRecord>(
        tree.Record(tree.Child(mainClass, u"g(String): void"_s)));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->leaf);
    EXPECT_EQ(record->line, 5);
    const auto classRecord = std::dynamic_pointer_cast<CClassItemRecord>(tree.Record(mainClass));
    EXPECT_TRUE(classRecord->isFile);
    EXPECT_EQ(classRecord->path, main);

    // A new file wakes a full pass: the unchanged source keeps its nodes.
    WriteFile(Root() + u"/com/acme/Other.java"_s, "class Other { }\n");
    ASSERT_TRUE(WaitFor([&] { return tree.Child(acme, u"Other"_s) != NoTreeItem; }));
    EXPECT_EQ(tree.Labels(mainClass), (QStringList { u"Fields"_s, u"g(int): void"_s, u"g(String): void"_s }));

    // A changed source is read again: what it no longer declares goes.
    WriteFile(main, "public class Main {\n int h() { return 0; }\n}\n");
    QFile(main).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    ASSERT_TRUE(WaitFor([&] { return tree.Labels(mainClass) == QStringList { u"h(): int"_s }; }))
        << tree.Labels(mainClass).join(u", ").toStdString();

    // A removed source takes its classes with it.
    ASSERT_TRUE(QFile::remove(Root() + u"/com/acme/Other.java"_s));
    ASSERT_TRUE(WaitFor([&] { return tree.Child(acme, u"Other"_s) == NoTreeItem; }));
    builder.Stop();
    builder.Join();
}

// A source the watch names as changed is read again whatever its time stamp
// says. Each change leaves the source older than the builder's previous pass:
// a copy renamed over it (a save renames its finished copy over the source,
// while a pass that began meanwhile read the old text), the source rewritten
// with its stamp put back (as a copy that keeps stamps does, or a write within
// the clock tick of the file's creation), and its folder swapped for another.
// The pause gate holds the builder until the change is complete, so that one
// pass sees all of it.
TEST_F(ClassView, ASourceTheWatchNamesIsReadAgainWhateverItsTimeStamp)
{
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    const auto writeEarlier = [&](const QString& path, const QByteArray& text) {
        if (!WriteFile(path, text))
            return false;
        QFile file(path);
        return file.open(QIODevice::ReadWrite)
            && file.setFileTime(earlier, QFileDevice::FileModificationTime);
    };
    const auto rename = [](const QString& from, const QString& to) {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    struct Case {
        const char* change;
        std::function<bool(const QString& acme, const QString& spare)> apply;
    };
    const std::vector<Case> cases {
        { "a copy renamed over it",
            [&](const QString& acme, const QString& spare) {
                return writeEarlier(spare + u"/Main.java"_s, "class New { }\n")
                    && rename(spare + u"/Main.java"_s, acme + u"/Main.java"_s);
            } },
        { "rewritten with its stamp put back",
            [&](const QString& acme, const QString&) {
                return writeEarlier(acme + u"/Main.java"_s, "class New { }\n");
            } },
        { "its folder swapped for another",
            [&](const QString& acme, const QString& spare) {
                return writeEarlier(spare + u"/acme/Main.java"_s, "class New { }\n")
                    && rename(acme, spare + u"/gone"_s) && rename(spare + u"/acme"_s, acme);
            } },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].change);
        const QString folder = Root() + u"/root"_s + QString::number(i);
        const QString acme = folder + u"/com/acme"_s;
        const QString spare = Root() + u"/spare"_s + QString::number(i);
        ASSERT_TRUE(writeEarlier(acme + u"/Main.java"_s, "class Old { }\n"));
        ASSERT_TRUE(QDir().mkpath(spare));
        CModelTree tree;
        const TreeItemHandle root = tree.AddRoot(folder);
        std::optional<CClassTreeBuilder> builder;
        {
            ScopedPreference incremental(u"Parse class views incrementally"_s, false, true);
            builder.emplace(tree, nullptr, true);
        }
        builder->Start(root, folder);
        builder->SignalVisible();
        const auto classes = [&] { return tree.Labels(tree.Child(tree.Child(root, u"com"_s), u"acme"_s)); };
        ASSERT_TRUE(WaitFor([&] { return classes() == QStringList { u"Old"_s }; }));

        SetBuildersPaused(true);
        const bool applied = cases[i].apply(acme, spare);
        SetBuildersPaused(false);
        ASSERT_TRUE(applied);
        EXPECT_TRUE(WaitFor([&] { return classes() == QStringList { u"New"_s }; }))
            << classes().join(u", ").toStdString();
        builder->Stop();
        builder->Join();
    }
}

// C# sources with using directives share one "References" node under the
// view's root; it goes with the last of them.
TEST_F(ClassView, CSharpSourcesShareOneReferencesNodeThatGoesWithThem)
{
    WriteFile(Root() + u"/A.cs"_s, "using System;\nclass A { }\n");
    WriteFile(Root() + u"/B.cs"_s, "using System.IO;\nclass B { }\n");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CClassTreeBuilder builder(tree, nullptr, true);
    builder.Start(root, Root());
    builder.SignalVisible();
    ASSERT_TRUE(WaitFor(
        [&] { return tree.Child(root, u"A"_s) != NoTreeItem && tree.Child(root, u"B"_s) != NoTreeItem; }));
    EXPECT_EQ(tree.Labels(root).count(u"References"_s), 1) << tree.Labels(root).join(u", ").toStdString();

    ASSERT_TRUE(QFile::remove(Root() + u"/A.cs"_s));
    ASSERT_TRUE(WaitFor([&] { return tree.Child(root, u"A"_s) == NoTreeItem; }));
    EXPECT_NE(tree.Child(root, u"References"_s), NoTreeItem) << "B.cs still uses it";
    ASSERT_TRUE(QFile::remove(Root() + u"/B.cs"_s));
    EXPECT_TRUE(WaitFor([&] { return tree.Child(root, u"References"_s) == NoTreeItem; }));
    builder.Stop();
    builder.Join();
}

// Both outlines show a method's locals as the one "JavaAddMethodFields"
// setting says, which the key "JavaAddMethodFieldss" gives when the profile
// holds it and "JavaAddMethodFields" only when it does not.
TEST_F(ClassView, JavaAndCSharpOutlinesShowMethodLocalsByTheSameSetting)
{
    WriteFile(Root() + u"/J.java"_s, "class J {\n void run() { int local; }\n}\n");
    WriteFile(Root() + u"/C.cs"_s, "class C {\n void Run() { int local; }\n}\n");
    testsupport::CScopedSettingsProfile settings(Root() + u"/settings.ini"_s);
    platform::Profile& profile = settings.Profile();

    struct Case {
        std::optional<int> doubled; // "JavaAddMethodFieldss"
        int plain; // "JavaAddMethodFields"
        bool shown;
    };
    for (const Case& c : { Case { 0, 1, false }, Case { 1, 0, true }, Case { std::nullopt, 1, true },
             Case { std::nullopt, 0, false } }) {
        SCOPED_TRACE(testing::Message() << c.doubled.value_or(-1) << ' ' << c.plain);
        profile.DeleteKey(u"Workspace"_s, u"JavaAddMethodFieldss"_s);
        if (c.doubled)
            profile.WriteInt(u"Workspace", u"JavaAddMethodFieldss", *c.doubled);
        profile.WriteInt(u"Workspace", u"JavaAddMethodFields", c.plain);
        CModelTree tree;
        const TreeItemHandle root = tree.AddRoot(Root());
        CClassTreeBuilder builder(tree, nullptr, true);
        builder.Start(root, Root());
        builder.SignalVisible();
        const auto method = [&](const QString& type, const QString& name) {
            return tree.Child(tree.Child(root, type), name);
        };
        ASSERT_TRUE(WaitFor([&] {
            return method(u"J"_s, u"run(): void"_s) != NoTreeItem
                && method(u"C"_s, u"Run(): void"_s) != NoTreeItem;
        }));
        builder.Stop();
        builder.Join();
        EXPECT_EQ(tree.Child(method(u"J"_s, u"run(): void"_s), u"Fields"_s) != NoTreeItem, c.shown) << "Java";
        EXPECT_EQ(tree.Child(method(u"C"_s, u"Run(): void"_s), u"Fields"_s) != NoTreeItem, c.shown) << "C#";
    }
}

TEST_F(ClassView, StopsInTheMiddleOfALargeSource)
{
    QByteArray source = "class Big {\n";
    for (int i = 0; i < 20000; ++i)
        source += "  void m" + QByteArray::number(i) + "(int a) { }\n";
    WriteFile(Root() + u"/Big.java"_s, source + "}\n");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CClassTreeBuilder builder(tree, nullptr, false);
    builder.Start(root, Root());
    builder.SignalVisible();
    ASSERT_TRUE(WaitFor([&] { return tree.Inserts() > 50; }));
    builder.Stop();
    builder.Join();
    EXPECT_LT(tree.Inserts(), 20000);
}

TEST_F(ClassView, WithoutIncrementalParsingEveryLevelIsBuiltAtOnceAndALinkLoopIsNotWalked)
{
    WriteFile(Root() + u"/com/acme/deep/Main.java"_s, "class Main { void f() { } }\n");
    ASSERT_TRUE(QFile::link(Root() + u"/com"_s, Root() + u"/com/acme/loop"_s));
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    std::optional<CClassTreeBuilder> builder;
    {
        ScopedPreference incremental(u"Parse class views incrementally"_s, false, true);
        builder.emplace(tree, nullptr, true);
    }
    builder->Start(root, Root());
    builder->SignalVisible();
    const auto at = [&](const QStringList& labels) {
        TreeItemHandle item = root;
        for (const QString& label : labels)
            item = item == NoTreeItem ? NoTreeItem : tree.Child(item, label);
        return item;
    };
    // Nobody expands anything.
    ASSERT_TRUE(WaitFor([&] { return at({ u"com"_s, u"acme"_s, u"deep"_s, u"Main"_s }) != NoTreeItem; }));
    ASSERT_TRUE(WaitFor([&] { return at({ u"com"_s, u"acme"_s, u"loop"_s }) != NoTreeItem; }));
    // The link waits for its expansion, so its ancestor is not listed inside it.
    EXPECT_TRUE(tree.Record(at({ u"com"_s, u"acme"_s, u"loop"_s }))->lazy);
    EXPECT_TRUE(tree.Children(at({ u"com"_s, u"acme"_s, u"loop"_s })).empty());
    // Expanded, it is listed, and stays listed through the passes that follow.
    EXPECT_EQ(tree.ExpandLazyFolders(*builder), 1);
    ASSERT_TRUE(WaitFor([&] { return at({ u"com"_s, u"acme"_s, u"loop"_s, u"acme"_s }) != NoTreeItem; }));
    WriteFile(Root() + u"/com/New.java"_s, "class New { }\n");
    ASSERT_TRUE(WaitFor([&] { return at({ u"com"_s, u"New"_s }) != NoTreeItem; }));
    EXPECT_NE(at({ u"com"_s, u"acme"_s, u"loop"_s, u"acme"_s, u"deep"_s, u"Main"_s }), NoTreeItem);
    builder->Stop();
    builder->Join();
}

TEST_F(ClassView, FlattenedPackagesAreNamedByTheirDottedPathsAndASourceIsSelectedByItsClass)
{
    WriteFile(Root() + u"/Top.java"_s, "class Top { }\n");
    WriteFile(Root() + u"/com/acme/A.java"_s, "class A { }\n");
    WriteFile(Root() + u"/com/acme/util/Tool.java"_s, "class Tool { }\n");
    ASSERT_TRUE(QDir().mkpath(Root() + u"/com/nothing/here"_s));
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    std::optional<CClassTreeBuilder> builder;
    {
        ScopedPreference flatten(u"Flatten the package structure in the class view"_s, true, false);
        builder.emplace(tree, nullptr, true);
    }
    builder->Start(root, Root());
    builder->SignalVisible();
    // Folders without files get no package; the root's own files go under an empty name.
    ASSERT_TRUE(WaitFor([&] {
        return tree.Labels(root) == QStringList { QString(), u"com.acme"_s, u"com.acme.util"_s }
        && tree.Labels(tree.Child(root, u"com.acme.util"_s)) == QStringList { u"Tool"_s };
    })) << tree.Labels(root).join(u", ").toStdString();
    EXPECT_EQ(tree.Labels(tree.Child(root, QString())), QStringList { u"Top"_s });
    EXPECT_EQ(tree.Labels(tree.Child(root, u"com.acme"_s)), QStringList { u"A"_s });

    ASSERT_TRUE(builder->RequestSelect(Root() + u"/com/acme/util/Tool.java"_s));
    EXPECT_TRUE(WaitFor([&] {
        return tree.Selected() != NoTreeItem
            && tree.Selected() == tree.Child(tree.Child(root, u"com.acme.util"_s), u"Tool"_s);
    }));
    builder->Stop();
    builder->Join();
}

TEST_F(ClassView, FoldersShowOnlyWithAShownFileBelowThemUnlessThePreferenceAsks)
{
    WriteFile(Root() + u"/com/acme/deep/Main.java"_s, "class Main { }\n");
    WriteFile(Root() + u"/data/blob.unknownkind"_s, "not shown");
    ASSERT_TRUE(QDir().mkpath(Root() + u"/empty/inner"_s));
    for (const bool include : { false, true }) {
        SCOPED_TRACE(include);
        ScopedPreference preference(u"Include empty folders in project views"_s, include, false);
        for (const bool flatten : { false, true }) {
            CModelTree tree;
            const TreeItemHandle root = tree.AddRoot(Root());
            std::optional<CClassTreeBuilder> builder;
            {
                ScopedPreference flattened(
                    u"Flatten the package structure in the class view"_s, flatten, false);
                builder.emplace(tree, nullptr, true);
            }
            builder->Start(root, Root());
            builder->SignalVisible();
            const QStringList expected = flatten
                ? (include ? QStringList { QString(), u"com"_s, u"com.acme"_s, u"com.acme.deep"_s, u"data"_s,
                       u"empty"_s, u"empty.inner"_s }
                           : QStringList { QString(), u"com.acme.deep"_s })
                : (include ? QStringList { u"com"_s, u"data"_s, u"empty"_s } : QStringList { u"com"_s });
            EXPECT_TRUE(WaitFor([&] { return tree.Labels(root) == expected; }))
                << flatten << ": " << tree.Labels(root).join(u", ").toStdString();
            if (!flatten && !include) {
                // The way down to the source shows level by level.
                for (const QString& name : { u"com"_s, u"acme"_s, u"deep"_s, u"Main"_s }) {
                    tree.ExpandLazyFolders(*builder);
                    EXPECT_TRUE(WaitFor([&] { return tree.Paths(root).join(u'\n').contains(u'/' + name); }))
                        << name.toStdString();
                }
            }
            builder->Stop();
            builder->Join();
        }
    }
}

TEST_F(ClassView, SelectingASourceListsTheFoldersOnTheWayAndFindsItsClass)
{
    WriteFile(Root() + u"/com/acme/Main.java"_s, "public class Main { }\n");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CClassTreeBuilder builder(tree, nullptr, true);
    builder.Start(root, Root());
    builder.SignalVisible();
    ASSERT_TRUE(WaitFor([&] { return tree.Child(root, u"com"_s) != NoTreeItem; }));
    ASSERT_TRUE(builder.RequestSelect(Root() + u"/com/acme/Main.java"_s));
    ASSERT_TRUE(WaitFor([&] { return tree.Selected() != NoTreeItem; }));
    EXPECT_EQ(tree.Label(tree.Selected()), u"Main"_s);
    EXPECT_EQ(tree.Record(tree.Selected())->path, Root() + u"/com/acme/Main.java"_s);
    builder.Stop();
    builder.Join();
}

TEST_F(ClassView, AFolderThatCannotBeWatchedIsReportedOnceUnlessAnIntervalRefreshesTheTree)
{
    for (const int interval : { 0, 60000 }) {
        CMainFrameStandIn frame;
        const QString folder = Root() + u"/gone"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        CModelTree tree;
        const TreeItemHandle root = tree.AddRoot(folder);
        CClassTreeBuilder builder(tree, nullptr, true);
        builder.SetInterval(interval);
        builder.Start(root, folder);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        builder.SignalVisible();
        const QString expected = u"Warning - automatic update of class view watched directory "_s + folder
            + u" failed (error: No such file or directory)\n"_s
            + u"You will need to update the tree view manually. You can do this by using the context menu.\n"_s;
        if (interval == 0) {
            EXPECT_TRUE(WaitFor([&] { return frame.Output() == expected; })) << frame.Output().toStdString();
        }
        builder.Stop();
        builder.Join();
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(frame.Output(), interval == 0 ? expected : QString()) << interval;
    }
}

namespace {

// Answers the documents with visible windows as the main window would.
class CWindowsFrame final : public CMainFrameStandIn {
public:
    void ListVisibleDocuments(std::vector<CVisibleDocument>* documents) override
    {
        for (const QString& path : paths)
            documents->push_back({ path, QString(), nullptr });
    }
    QStringList paths;
};

} // namespace

TEST_F(ClassView, OpenWindowsShowEachDocumentWithItsOutline)
{
    WriteFile(Root() + u"/a/Main.java"_s, "public class Main { void run() { } }\n");
    WriteFile(Root() + u"/b/Main.java"_s, "class Other { }\n");
    WriteFile(Root() + u"/notes.txt"_s, "text\n");
    CWindowsFrame frame;
    frame.paths = { Root() + u"/a/Main.java"_s, Root() + u"/gone/Deleted.java"_s, Root() + u"/b/Main.java"_s,
        Root() + u"/notes.txt"_s };
    COpenWindowsView view;
    view.show();
    view.LoadOpenWindows();
    ASSERT_EQ(testsupport::ChildCount(view), 1);
    const QPersistentModelIndex root = testsupport::TopItem(view);
    const auto labels = [&view](const QModelIndex& item) {
        return item.isValid() ? testsupport::ItemTexts(view, item) : QStringList();
    };
    const auto child = testsupport::ChildItem;
    // The deleted document is left out; a second Main.java carries its folder.
    ASSERT_TRUE(WaitFor([&] {
        return labels(root) == QStringList { u"Main.java"_s, u"Main.java (b)"_s, u"notes.txt"_s }
        && labels(child(child(root, u"Main.java"_s), u"Main"_s)) == QStringList { u"run(): void"_s };
    })) << labels(root).join(u", ").toStdString();
    EXPECT_EQ(labels(child(root, u"Main.java (b)"_s)), QStringList { u"Other"_s });

    // A window that closes goes with its outline.
    frame.paths.removeFirst();
    NotifyOpenWindowsChanged();
    EXPECT_TRUE(WaitFor([&] {
        return labels(root) == QStringList { u"Main.java"_s, u"notes.txt"_s };
    })) << labels(root).join(u", ").toStdString();
    view.StopWork();
}

TEST(ClassTreeView, TheContextMenuIsAboutTheFileOfTheClassAboveAMember)
{
    CClassTreeView view(u"Class"_s);
    const auto record = [](const QString& path, bool isFile, bool leaf, int line) {
        auto made = std::make_shared<CClassItemRecord>();
        made->path = path;
        made->isFile = isFile;
        made->leaf = leaf;
        made->line = line;
        return made;
    };
    const QString file = u"/src/Main.java"_s;
    const TreeItemHandle folder
        = view.InsertItem(NoTreeItem, InsertLast, u"src"_s, record(u"/src"_s, false, false, -1));
    const TreeItemHandle mainClass
        = view.InsertItem(folder, InsertLast, u"Main"_s, record(file, true, false, 3));
    const TreeItemHandle fields
        = view.InsertItem(mainClass, InsertLast, u"Fields"_s, record({}, false, false, -1));
    view.InsertItem(fields, InsertLast, u"count"_s, record({}, false, true, 7));
    view.InsertItem(mainClass, InsertLast, u"run(): void"_s, record({}, false, true, 9));
    view.InsertItem(mainClass, InsertLast, u"first(): void"_s, record({}, false, true, 0));
    const TreeItemHandle loose
        = view.InsertItem(folder, InsertLast, u"Group"_s, record({}, false, false, -1));
    view.InsertItem(loose, InsertLast, u"orphan"_s, record({}, false, true, 4));

    using testsupport::ChildAt;
    const QModelIndex top = testsupport::TopItem(view);
    const QModelIndex classItem = ChildAt(top, 0);
    const struct {
        QModelIndex item;
        QString path;
        int line;
    } cases[] = {
        { top, u"/src"_s, -1 }, // a folder: itself
        { classItem, file, -1 }, // a class: its file, no line
        { ChildAt(ChildAt(classItem, 0), 0), file, 6 }, // a field under "Fields": the class's file
        { ChildAt(classItem, 1), file, 8 }, // a method right under its class
        { ChildAt(classItem, 2), file, -1 }, // line 0 counts as none
        { ChildAt(ChildAt(top, 1), 0), QString(), -1 }, // no file above within two levels
        { QModelIndex(), QString(), -1 },
    };
    for (const auto& [item, path, line] : cases) {
        int gotLine = 99;
        EXPECT_EQ(CClassTreeView::ContextMenuTarget(item, gotLine), path)
            << testsupport::ItemText(item).toStdString();
        if (!path.isEmpty()) {
            EXPECT_EQ(gotLine, line) << testsupport::ItemText(item).toStdString();
        }
    }
}

namespace {

// A builder side that hands out one node per call.
class CCountingOutline final : public IClassOutlineBuilder {
public:
    TreeItemHandle AddMemberNode(int, const QString&, TreeItemHandle, int) override { return NoTreeItem; }
    TreeItemHandle AddMemberGroupNode(TreeItemHandle, const QString&, int, bool) override
    {
        return NoTreeItem;
    }
    TreeItemHandle AddClassNode(int, TreeItemHandle, const QString&) override { return NoTreeItem; }
    TreeItemHandle ViewRoot() const override { return NoTreeItem; }
    TreeItemHandle AddLeafNode(
        TreeItemHandle parent, int line, int image, const QString& label, const QString&) override
    {
        calls << u"%1|%2|%3|%4"_s.arg(parent.generation).arg(line).arg(image).arg(label);
        return TreeItemHandle { 0, 1000 + std::uint64_t(calls.size()) };
    }
    QStringList calls;
};

} // namespace

TEST(ContainerView, AddsItemsUnderTheFileOrItsOwnItemsOnlyWhileTheScriptRuns)
{
    using platform::Variant;
    const Variant missing = Variant::Missing();
    CXContainerView unlinked;
    EXPECT_TRUE(unlinked.AddItem(u"x"_s, 0, missing, missing).IsEmpty());

    CCountingOutline outline;
    auto link = std::make_shared<CClassOutlineLink>();
    link->builder = &outline;
    link->parent = TreeItemHandle { 0, 7 };
    link->path = u"/p/a.txt"_s;
    CXContainerView view(link);
    EXPECT_EQ(view.GetType(), u"ContainerView"_s);
    const Variant first = view.AddItem(u"one"_s, 4, missing, Variant(std::int32_t { 12 }));
    EXPECT_EQ(first.ToInt32().ValueOr(-1), 1);
    EXPECT_EQ(view.AddItem(u"two"_s, 0, first, missing).ToInt32().ValueOr(-1), 2);
    // A parent number the object never handed out goes under the file's node.
    view.AddItemSpecial(u"three"_s, 9, Variant(std::int32_t { 99 }), missing);
    EXPECT_EQ(outline.calls, (QStringList { u"7|5|12|one"_s, u"1001|1|0|two"_s, u"7|9|0|three"_s }));
    EXPECT_TRUE(view.GetParentItem().IsEmpty());
    EXPECT_EQ(view.GetEditorLineNumber(), 0);
    EXPECT_EQ(view.GetLabel(), QString());

    link->builder = nullptr; // the script's call returned
    EXPECT_TRUE(view.AddItem(u"late"_s, 0, missing, missing).IsEmpty());
    EXPECT_EQ(outline.calls.size(), 3);
}

// The class view of a C# file from its parse: types as they nest, methods
// under their type, constructors and fields in their groups (a local of a
// property accessor among the fields, as no method encloses it), locals of
// methods only with the setting on.
TEST(CSharpClassTreeListener, TypesMembersAndLocalsAsTheSettingsSay)
{
    const QByteArray source = R"(class A { int x; void F(string s) { int y; } }
public class Program
{
    public static void Main(string[] args) { }
    private Program(int a) { }
    static int count;
    public int Size { get { int inside = 1; return inside; } }
    interface IShape { double Area(); }
}
)";
    const auto outline = [&](bool showLocals, bool showFields) {
        CRecordingOutline recorded;
        CCSharpClassTreeListener listener(
            source, recorded, CRecordingOutline::Root, showLocals, showFields, [] { return true; });
        ParseCSharpSource(listener);
        return Lines(recorded.lines);
    };
    // Pictures follow the modifiers as written: a member without an access
    // modifier shows neither public nor private. Interfaces report no members.
    EXPECT_EQ(outline(false, true),
        Lines({
            u"A [4] :1"_s,
            u"A > Fields [0] :-1"_s,
            u"A > Fields > x [8] :1"_s,
            u"A > F(string): void [14] :1"_s,
            u"Program [3] :2"_s,
            u"Program > Main(string): void [13] :4"_s,
            u"Program > Constructors [0] :-1"_s,
            u"Program > Constructors > Program(int) [16] :5"_s,
            u"Program > Fields [0] :-1"_s,
            u"Program > Fields > count [9] :6"_s,
            u"Program > Fields > inside [8] :7"_s,
            u"Program > Fields > Size [6] :7"_s,
            u"Program > IShape [4] :8"_s,
        }));
    const std::string withLocals = outline(true, true);
    EXPECT_NE(withLocals.find("A > F(string): void > Fields > y [8] :1"), std::string::npos) << withLocals;
    EXPECT_EQ(outline(false, false).find("Fields"), std::string::npos);
}

// The first using directive shows the view's "References" node, under the
// view's root, not the file's node; later ones add nothing.
TEST(CSharpClassTreeListener, UsingDirectivesShowOneReferencesNodeUnderTheViewsRoot)
{
    CRecordingOutline recorded;
    CCSharpClassTreeListener listener("using System;\nusing System.IO;\nclass A { }", recorded,
        CRecordingOutline::Root, false, true, [] { return true; });
    ParseCSharpSource(listener);
    EXPECT_EQ(recorded.lines, (QStringList { u"(view) > References [0] :-1"_s, u"A [4] :3"_s }));
}

TEST(CSharpClassTreeListener, AStoppedBuildEndsTheParse)
{
    CRecordingOutline recorded;
    recorded.stopAfter = 1;
    CCSharpClassTreeListener listener("class A { int x; } class B { } class C { }", recorded,
        CRecordingOutline::Root, false, true, [] { return true; });
    ParseCSharpSource(listener);
    EXPECT_EQ(recorded.lines, QStringList { u"A [4] :1"_s });
    CRecordingOutline cancelled;
    CCSharpClassTreeListener stopped(
        "class A { } class B { }", cancelled, CRecordingOutline::Root, false, true, [] { return false; });
    ParseCSharpSource(stopped);
    EXPECT_TRUE(cancelled.lines.isEmpty());
}

TEST_F(ClassView, AJavaFixtureTreeShowsEveryClassWithItsMembersAndPictures)
{
    const QDir fixtures(testsupport::FixturePath(u"java/classview"_s));
    for (const QString& relative :
        { u"com/acme/A.java"_s, u"com/acme/B.java"_s, u"com/acme/util/Shape.java"_s }) {
        QFile source(fixtures.filePath(relative));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << relative.toStdString();
        WriteFile(Root() + u'/' + relative, source.readAll());
    }
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    std::optional<CClassTreeBuilder> builder;
    {
        ScopedPreference incremental(u"Parse class views incrementally"_s, false, true);
        builder.emplace(tree, nullptr, true);
    }
    builder->Start(root, Root());
    builder->SignalVisible();
    // The whole tree, one line per node: its depth, label and picture.
    const auto dump = [&] {
        QStringList lines;
        std::function<void(TreeItemHandle, int)> walk = [&](TreeItemHandle item, int depth) {
            for (const TreeItemHandle child : tree.Children(item)) {
                const auto record = std::dynamic_pointer_cast<CClassItemRecord>(tree.Record(child));
                lines << QString(depth * 2, u' ') + tree.Label(child) + u" ["_s
                        + QString::number(record ? record->image : -1) + u']';
                walk(child, depth + 1);
            }
        };
        walk(root, 0);
        return lines;
    };
    // Folders are no declarations (-1); members in the order of the source.
    const QStringList expected {
        u"com [-1]"_s,
        u"  acme [-1]"_s,
        u"    A [3]"_s,
        u"      Fields [0]"_s,
        u"        n [10]"_s,
        u"      Constructors [0]"_s,
        u"        A(int) [12]"_s,
        u"      f(String,int): void [15]"_s,
        u"    B [4]"_s,
        u"      Fields [0]"_s,
        u"        LIMIT [9]"_s,
        u"      Constructors [0]"_s,
        u"        B() [14]"_s,
        u"        B(String) [14]"_s,
        u"      names(): java.util.List [14]"_s,
        u"    util [-1]"_s,
        u"      Shape [3]"_s,
        u"        Fields [0]"_s,
        u"          count [9]"_s,
        u"        area(): double [12]"_s,
    };
    WaitFor([&] { return dump() == expected; });
    EXPECT_EQ(dump().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    builder->Stop();
    builder->Join();
}

namespace {

// The tree below the item, one line per node: its depth, label, picture,
// line, whether it is a leaf or a file to open and its path below the root.
// Below a node named in `counted` only the number of children shows.
QStringList ClassTreeDump(
    const CModelTree& tree, TreeItemHandle root, const QString& rootPath, const QString& counted = {})
{
    QStringList lines;
    std::function<void(TreeItemHandle, int)> walk = [&](TreeItemHandle item, int depth) {
        for (const TreeItemHandle child : tree.Children(item)) {
            const auto record = std::dynamic_pointer_cast<CClassItemRecord>(tree.Record(child));
            const QString path = tree.Record(child)->path;
            QString line = QString(depth * 2, u' ') + tree.Label(child);
            if (record)
                line += u" [%1] :%2%3%4"_s.arg(record->image)
                            .arg(record->line)
                            .arg(record->leaf ? u" leaf"_s : QString())
                            .arg(record->isFile ? u" file"_s : QString());
            if (!path.isEmpty())
                line += u' ' + (path.startsWith(rootPath) ? path.mid(rootPath.size()) : path);
            lines << line;
            if (tree.Label(child) == counted)
                lines << QString(depth * 2 + 2, u' ') + QString::number(tree.Children(child).size())
                        + u" children"_s;
            else
                walk(child, depth + 1);
        }
    };
    walk(root, 0);
    return lines;
}

} // namespace

// Java and C# sources of several folders, declarations that two files share,
// names that differ only in case, files shown as files and a source large
// enough to go into the tree part by part: the whole tree, then again after
// one source went and one changed.
TEST_F(ClassView, AMixedTreeShowsEveryDeclarationOnceInOrderAndFollowsItsFiles)
{
    WriteFile(Root() + u"/Alpha.java"_s,
        "public class Alpha {\n int a;\n void run() { }\n}\n"
        "class Shared {\n int fromAlpha;\n}\n");
    // Shared on the same line in both, so that its line is the same whichever file was read last.
    WriteFile(Root() + u"/Beta.java"_s, "class alpha {\n}\n\n\nclass Shared {\n void fromBeta() { }\n}\n");
    WriteFile(Root() + u"/Parts.cs"_s,
        "using System;\nnamespace N {\n public partial class P {\n  int x;\n }\n}\n");
    WriteFile(Root() + u"/Parts2.cs"_s,
        "using System.IO;\nnamespace M {\n partial class P {\n  void Two() { }\n }\n class Q { }\n}\n");
    WriteFile(Root() + u"/page.html"_s, "<p>page</p>");
    WriteFile(Root() + u"/notes"_s, "no extension");
    WriteFile(Root() + u"/sub/Deep.java"_s, "class Deep {\n Deep(int x) { }\n}\n");
    QByteArray big = "class Big {\n";
    for (int i = 0; i < 2500; ++i)
        big += " void m" + QByteArray::number(i) + "() { }\n";
    WriteFile(Root() + u"/sub/Big.java"_s, big + "}\n");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    std::optional<CClassTreeBuilder> builder;
    {
        ScopedPreference incremental(u"Parse class views incrementally"_s, false, true);
        builder.emplace(tree, nullptr, true);
    }
    builder->Start(root, Root());
    builder->SignalVisible();
    const auto dump = [&] { return ClassTreeDump(tree, root, Root(), u"Big"_s); };
    // Same texts under one parent are one node (the later file's picture wins); the sort
    // ignores case and keeps the listing's order among equals.
    const QStringList whole {
        u"Alpha [3] :1 file /Alpha.java"_s,
        u"  Fields [0] :-1"_s,
        u"    a [8] :2 leaf"_s,
        u"  run(): void [14] :3 leaf"_s,
        u"alpha [4] :1 file /Beta.java"_s,
        u"notes [2] :-1 file /notes"_s,
        u"P [4] :3 file /Parts.cs"_s,
        u"  Fields [0] :-1"_s,
        u"    x [8] :4 leaf"_s,
        u"  Two(): void [14] :4 leaf"_s,
        u"page.html [2] :-1 file /page.html"_s,
        u"Q [4] :6 file /Parts2.cs"_s,
        u"Shared [4] :5 file /Alpha.java"_s,
        u"  Fields [0] :-1"_s,
        u"    fromAlpha [8] :6 leaf"_s,
        u"  fromBeta(): void [14] :6 leaf"_s,
        u"References [0] :-1"_s,
        u"sub /sub"_s,
        u"  Big [4] :1 file /sub/Big.java"_s,
        u"    2500 children"_s,
        u"  Deep [4] :1 file /sub/Deep.java"_s,
        u"    Constructors [0] :-1"_s,
        u"      Deep(int) [14] :2 leaf"_s,
    };
    WaitFor([&] { return dump() == whole; }, 10000);
    EXPECT_EQ(dump().join(u'\n').toStdString(), whole.join(u'\n').toStdString());

    ASSERT_TRUE(QFile::remove(Root() + u"/Beta.java"_s));
    WriteFile(Root() + u"/Parts2.cs"_s,
        "using System.IO;\nnamespace M {\n partial class P {\n  void Three() { }\n }\n}\n");
    QFile(Root() + u"/Parts2.cs"_s)
        .setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    // What only the removed or changed source declared goes; what another source shares stays.
    const QStringList after {
        u"Alpha [3] :1 file /Alpha.java"_s,
        u"  Fields [0] :-1"_s,
        u"    a [8] :2 leaf"_s,
        u"  run(): void [14] :3 leaf"_s,
        u"notes [2] :-1 file /notes"_s,
        u"P [4] :3 file /Parts.cs"_s,
        u"  Fields [0] :-1"_s,
        u"    x [8] :4 leaf"_s,
        u"  Three(): void [14] :4 leaf"_s,
        u"page.html [2] :-1 file /page.html"_s,
        u"Shared [4] :5 file /Alpha.java"_s,
        u"  Fields [0] :-1"_s,
        u"    fromAlpha [8] :6 leaf"_s,
        u"References [0] :-1"_s,
        u"sub /sub"_s,
        u"  Big [4] :1 file /sub/Big.java"_s,
        u"    2500 children"_s,
        u"  Deep [4] :1 file /sub/Deep.java"_s,
        u"    Constructors [0] :-1"_s,
        u"      Deep(int) [14] :2 leaf"_s,
    };
    WaitFor([&] { return dump() == after; }, 10000);
    EXPECT_EQ(dump().join(u'\n').toStdString(), after.join(u'\n').toStdString());
    builder->Stop();
    builder->Join();
}
