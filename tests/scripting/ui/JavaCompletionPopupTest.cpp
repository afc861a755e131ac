// Member completion as the user meets it: typing in a real Java or C#
// editor runs the shipped completion script, whose list opens next to the
// caret and puts the chosen name in.

#include "CompletionPopupFixture.h"
#include "base/HelperPreferences.h"
#include "java/classes/JdkLocation.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "text/TextPos.h"

#include <QAction>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QByteArray JavaSource = "import java.util.*;\n"
                              "class Complete {\n"
                              "  List<String> names;\n"
                              "  void f() {\n"
                              "    names\n"
                              "    Object made = new\n"
                              "  }\n"
                              "}\n";

// Lines 3 and 5 end after a "." and inside a member's name.
const QByteArray StringSource = "class Members {\n"
                                "  void f() {\n"
                                "    String s = \"\";\n"
                                "    s.\n"
                                "    int n = 0;\n"
                                "    s.le\n"
                                "  }\n"
                                "}\n";

class JavaCompletionPopup : public CompletionPopupFixture {
protected:
    JavaCompletionPopup() { CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities)); }
    // The fixture source in a Java editor; the lookups need the JDK's classes.
    void SetUp() override
    {
        if (FindJdkHome().isEmpty())
            GTEST_SKIP() << "no JDK";
        m_view = OpenSource(u"Complete.java"_s, JavaSource);
        ASSERT_NE(m_view, nullptr);
    }
    ~JavaCompletionPopup() override { CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr()); }

    CSourceEdit* m_view = nullptr;
};

} // namespace

// The list opens on its first member (the rows naming the class's
// superclass and interfaces come after the members); a method goes in with
// its "(", so typing goes on with its arguments.
TEST_F(JavaCompletionPopup, ADotAfterAListListsTheMembersOfJavaUtilListAndTabPutsOneIn)
{
    CPopupListCtrl* list = TypeAndWaitForList(m_view, 4, u"."_s);
    ASSERT_NE(list, nullptr);
    const QStringList rows = Rows(*list);
    for (const QString& member : { u"size()"_s, u"add("_s, u"iterator()"_s, u"isEmpty()"_s })
        EXPECT_FALSE(rows.filter(member).isEmpty())
            << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(list->currentItem()->text().startsWith(u' ')) << list->currentItem()->text().toStdString();
    EXPECT_TRUE(list->currentItem()->text().contains(u'(')) << list->currentItem()->text().toStdString();
    QTest::keyClicks(list, u"isE"_s);
    QTest::keyClick(list, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(Line(4), u"    names.isEmpty("_s);
    // The caret follows the "(", so typing goes on after it.
    QTest::keyClicks(m_view, u")"_s);
    Settle();
    EXPECT_EQ(Line(4), u"    names.isEmpty()"_s);
}

TEST_F(JavaCompletionPopup, NewListsTheClassesInScopeAndImportTheTopLevelPackages)
{
    CPopupListCtrl* list = TypeAndWaitForList(m_view, 5, u" "_s);
    ASSERT_NE(list, nullptr);
    const QStringList classes = Rows(*list);
    for (const QString& name : { u"ArrayList"_s, u"String"_s, u"Complete"_s })
        EXPECT_TRUE(classes.contains(name)) << name.toStdString();
    EXPECT_FALSE(classes.contains(u"java"_s));
    QTest::keyClick(list, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Line(5), u"    Object made = new "_s);

    m_view->SetCaretLine(0, 0, CaretScroll::Keep);
    QTest::keyClick(m_view, Qt::Key_Return);
    list = TypeAndWaitForList(m_view, 0, u"import "_s);
    ASSERT_NE(list, nullptr);
    const QStringList packages = Rows(*list);
    EXPECT_TRUE(packages.contains(u"java"_s));
    EXPECT_TRUE(packages.contains(u"javax"_s));
    EXPECT_FALSE(packages.contains(u"String"_s));
    QTest::keyClick(list, Qt::Key_Escape);
    Settle();
}

// Private members are listed for the class being edited and the classes
// nested in it, not for another class, even one of the same file; methods
// show their parameters with their names.
TEST_F(JavaCompletionPopup, PrivateMembersOfTheEditedClassOnlyAndParametersWithTheirNames)
{
    m_view = OpenSource(u"Edited.java"_s,
        "package p;\n"
        "class Other {\n"
        "  private int mine;\n"
        "  private static int alone;\n"
        "  protected int guarded;\n"
        "  static int shared;\n"
        "  public void run(int times, String label) { }\n"
        "}\n"
        "class Edited {\n"
        "  private int secret;\n"
        "  Other other;\n"
        "  static class Inner { private int hidden; }\n"
        "  void f1() {\n"
        "    other\n"
        "  }\n"
        "  void f2() {\n"
        "    this\n"
        "  }\n"
        "  void f3(Inner inner) {\n"
        "    inner\n"
        "  }\n"
        "  void f4() {\n"
        "    Other\n"
        "  }\n"
        "}\n");
    ASSERT_NE(m_view, nullptr);
    const struct {
        int line;
        QStringList listed;
        QStringList hidden;
    } cases[] = {
        { 13, { u"guarded : int"_s, u"run(int times,String label) : void"_s },
            { u"mine : int"_s, u"alone : int"_s, u"shared : int"_s } },
        { 16, { u"secret : int"_s, u"other : Other"_s }, {} },
        { 19, { u"hidden : int"_s }, {} },
        { 22, { u"shared : int"_s }, { u"alone : int"_s, u"guarded : int"_s } },
    };
    for (const auto& each : cases) {
        CPopupListCtrl* list = TypeAndWaitForList(m_view, each.line, u"."_s);
        ASSERT_NE(list, nullptr) << each.line;
        const QStringList rows = Rows(*list);
        for (const QString& row : each.listed)
            EXPECT_TRUE(rows.contains(row))
                << row.toStdString() << " in " << rows.join(u", "_s).toStdString();
        for (const QString& row : each.hidden)
            EXPECT_FALSE(rows.contains(row))
                << row.toStdString() << " in " << rows.join(u", "_s).toStdString();
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] {
            Settle();
            return CPopupListCtrl::TopList() == nullptr;
        }));
        // A line left ending in "." would run on into the next one.
        PutCaretAtEnd(m_view, each.line);
        QTest::keyClick(m_view, Qt::Key_Backspace);
        Settle();
    }
}

// Keys typed on after a "." reach the list once it is open, and the keys
// after a chosen entry follow its name, even when they came before the
// program had put the name in; a "." among them opens the next list, which
// takes the keys after it.
TEST_F(JavaCompletionPopup, KeysTypedAheadOfTheListsGoInInOrder)
{
    struct Case {
        QString keys;
        QString line;
    };
    const Case cases[] = {
        { u".isE\r);"_s, u"    names.isEmpty();"_s },
        { u".ite\r).ha\r);"_s, u"    names.iterator().hasNext();"_s },
        { u".siz\r)"_s, u"    names.size()"_s },
        // Typed on without choosing: "(" chooses and is the method's "(",
        // and what no entry starts with goes in as typed.
        { u".iterator().hasNext();"_s, u"    names.iterator().hasNext();"_s },
        { u".siz;"_s, u"    names.siz;"_s },
        { u".zz = 1;"_s, u"    names.zz = 1;"_s },
    };
    for (const Case& c : cases) {
        PutCaretAtEnd(m_view, 4);
        TypeAhead(m_view, c.keys);
        EXPECT_EQ(Line(4), c.line) << c.keys.toStdString();
        if (CPopupListCtrl* left = CPopupListCtrl::TopList())
            QTest::keyClick(left, Qt::Key_Escape);
        // Back to the fixture's line for the next case.
        while (Line(4).size() > qsizetype(qstrlen("    names"))) {
            PutCaretAtEnd(m_view, 4);
            QTest::keyClick(m_view, Qt::Key_Backspace);
        }
    }
}

// The same in a C# editor: its "." lists the members of a class of the file.
TEST_F(JavaCompletionPopup, KeysTypedAheadOfACSharpListGoInInOrder)
{
    m_view = OpenSource(u"Node.cs"_s,
        "class Node\n"
        "{\n"
        "    Node next;\n"
        "    int count;\n"
        "    void F()\n"
        "    {\n"
        "        next\n"
        "    }\n"
        "}\n");
    ASSERT_NE(m_view, nullptr);
    PutCaretAtEnd(m_view, 6);
    TypeAhead(m_view, u".ne\r.co\r;"_s);
    EXPECT_EQ(Line(6), u"        next.next.count;"_s);
}

// Ctrl+Space lists what "." lists, for the name being typed at the caret:
// after "s." every member of String, inside "s.le" the members that begin
// with "le"; the key types nothing, whatever text the platform gives it, and
// the chosen name takes the place of the part typed.
TEST_F(JavaCompletionPopup, CtrlSpaceListsTheMembersOfTheVariablesTypeAtTheCaret)
{
    m_view = OpenSource(u"Members.java"_s, StringSource);
    ASSERT_NE(m_view, nullptr);
    struct Case {
        int line;
        QString keyText;
        QString typed;
        QStringList listed;
    };
    const Case cases[] = {
        { 3, u" "_s, QString(), { u"length()"_s, u"charAt("_s, u"isEmpty()"_s } },
        { 3, QString(), QString(), { u"length()"_s, u"charAt("_s } },
        { 5, u" "_s, u"le"_s, { u"length()"_s } },
        { 5, QString(), u"le"_s, { u"length()"_s } },
    };
    for (const Case& c : cases) {
        const QString before = Line(c.line);
        CPopupListCtrl* list = CtrlSpaceAndWaitForList(m_view, c.line, c.keyText);
        ASSERT_NE(list, nullptr) << c.line << " text '" << c.keyText.toStdString() << "'";
        EXPECT_EQ(Line(c.line), before) << "Ctrl+Space types no blank";
        const QStringList rows = Rows(*list);
        for (const QString& member : c.listed)
            EXPECT_FALSE(rows.filter(member).isEmpty())
                << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
        for (const QString& row : rows)
            EXPECT_TRUE(row.startsWith(c.typed, Qt::CaseInsensitive)) << row.toStdString();
        CloseList(list);
    }
}

// After Ctrl+Space inside a name the list counts the part of it typed
// already as typed into the list: the name's next letter goes on selecting
// in the list, Escape leaves in the text only the letters typed into the
// list, and the chosen name takes the place of the whole part.
TEST_F(JavaCompletionPopup, CtrlSpaceInsideANameTakesThePartTypedAsTypedIntoTheList)
{
    m_view = OpenSource(u"Members.java"_s, StringSource);
    ASSERT_NE(m_view, nullptr);
    const struct {
        Qt::Key key;
        QString line;
    } cases[] = {
        { Qt::Key_Escape, u"    s.len"_s },
        { Qt::Key_Tab, u"    s.length("_s },
    };
    for (const auto& c : cases) {
        CPopupListCtrl* list = CtrlSpaceAndWaitForList(m_view, 5);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->TypedPrefix(), u"le"_s);
        QTest::keyClicks(list, u"n"_s);
        const auto* popup = dynamic_cast<const CPopup*>(list->window());
        ASSERT_TRUE(popup && !popup->IsClosed())
            << "the list stays open; the text is now " << Line(5).toStdString();
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_TRUE(list->currentItem()->text().startsWith(u"length()"_s))
            << list->currentItem()->text().toStdString();
        QTest::keyClick(list, c.key);
        EXPECT_TRUE(QTest::qWaitFor([] {
            Settle();
            return CPopupListCtrl::TopList() == nullptr;
        }));
        EXPECT_EQ(Line(5), c.line);
        EXPECT_EQ(m_view->GetSelStartLinePos(), CTextPos(5, int(Line(5).size())));
        EXPECT_FALSE(m_view->HasSelection());
        // Back to the fixture's "s.le" for the next case.
        while (Line(5).size() > qsizetype(qstrlen("    s.le"))) {
            PutCaretAtEnd(m_view, 5);
            QTest::keyClick(m_view, Qt::Key_Backspace);
        }
    }
}

// Ctrl+Space is the editor's only where its kind lists members with it and
// "Smart Keys Active" is on; elsewhere a shortcut of the window has it, and
// without one it is a blank typed, which no script sees.
TEST_F(JavaCompletionPopup, CtrlSpaceReachesTheSmartKeysOnlyWhileTheyAreActive)
{
    const struct {
        QString file;
        bool smartKeys;
        bool listed;
    } cases[] = {
        { u"Members.java"_s, true, true },
        { u"Members.java"_s, false, false },
        { u"Members.txt"_s, true, false },
    };
    for (const auto& c : cases) {
        m_view = OpenSource(c.file, StringSource);
        ASSERT_NE(m_view, nullptr) << c.file.toStdString();
        QAction shortcut(m_view->window());
        shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
        m_view->window()->addAction(&shortcut);
        int triggered = 0;
        QObject::connect(&shortcut, &QAction::triggered, [&triggered] { ++triggered; });
        SetNamedPreference(u"Smart Keys Active"_s, c.smartKeys);
        m_view->setFocus();
        PutCaretAtEnd(m_view, 3);
        QTest::keyClick(m_view, Qt::Key_Space, Qt::ControlModifier);
        CPopupListCtrl* list = c.listed ? WaitForList() : CPopupListCtrl::TopList();
        SetNamedPreference(u"Smart Keys Active"_s, true);
        EXPECT_EQ(list != nullptr, c.listed) << c.file.toStdString() << " " << c.smartKeys;
        EXPECT_EQ(triggered, c.listed ? 0 : 1) << c.file.toStdString() << " " << c.smartKeys;
        EXPECT_EQ(Line(3), u"    s."_s) << c.file.toStdString() << " " << c.smartKeys;
        if (list)
            CloseList(list);
    }

    // Without smart keys and without a shortcut the key runs no script, so
    // what it does is done at once.
    SetNamedPreference(u"Smart Keys Active"_s, false);
    PutCaretAtEnd(m_view, 3);
    QTest::keyClick(m_view, Qt::Key_Space, Qt::ControlModifier);
    Settle();
    SetNamedPreference(u"Smart Keys Active"_s, true);
    EXPECT_EQ(CPopupListCtrl::TopList(), nullptr);
    EXPECT_EQ(Line(3), u"    s. "_s);
}

// Holding Ctrl+Space down opens one list: the presses the platform repeats
// while the first one's script runs do not run it again.
TEST_F(JavaCompletionPopup, HoldingCtrlSpaceDownOpensOneList)
{
    m_view = OpenSource(u"Members.java"_s, StringSource);
    ASSERT_NE(m_view, nullptr);
    m_view->setFocus();
    PutCaretAtEnd(m_view, 3);
    QTest::sendKeyEvent(QTest::Press, m_view, Qt::Key_Space, u" "_s, Qt::ControlModifier);
    for (int repeat = 0; repeat < 2; ++repeat) {
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, u" "_s, true);
        QCoreApplication::sendEvent(m_view, &again);
    }
    QTest::sendKeyEvent(QTest::Release, m_view, Qt::Key_Space, u" "_s, Qt::ControlModifier);
    CPopupListCtrl* list = WaitForList();
    ASSERT_NE(list, nullptr);
    CloseList(list);
    EXPECT_EQ(Line(3), u"    s."_s);
}

// Escape on a list hands on the letters typed into it, as a letter that
// matches nothing does: they stay typed, the caret after them.
TEST_F(JavaCompletionPopup, EscapeLeavesTheLettersTypedIntoTheListInTheText)
{
    m_view = OpenSource(u"Members.java"_s, StringSource);
    ASSERT_NE(m_view, nullptr);
    // The "." typed anew, which opens the list.
    PutCaretAtEnd(m_view, 3);
    QTest::keyClick(m_view, Qt::Key_Backspace);
    CPopupListCtrl* list = TypeAndWaitForList(m_view, 3, u"."_s);
    ASSERT_NE(list, nullptr);
    QTest::keyClicks(list, u"le"_s);
    CloseList(list);
    EXPECT_EQ(Line(3), u"    s.le"_s);
    EXPECT_EQ(m_view->GetSelStartLinePos(), CTextPos(3, int(Line(3).size())));
    EXPECT_FALSE(m_view->HasSelection());
}
