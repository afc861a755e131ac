// C# completion as the user meets it: "." in a real C# editor runs the
// shipped completion script, whose list shows the members of a class-library
// type, properties by their names.

#include "CompletionPopupFixture.h"
#include "languages/csharp/DotNetTypeInfo.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QByteArray CSharpSource = "using System;\n"
                                "class Complete\n"
                                "{\n"
                                "    void F()\n"
                                "    {\n"
                                "        Console\n"
                                "    }\n"
                                "}\n";

// Line 5 ends with a variable of a class-library type.
const QByteArray StringVariableSource = "class Variable\n"
                                        "{\n"
                                        "    void F()\n"
                                        "    {\n"
                                        "        string name = \"x\";\n"
                                        "        name\n"
                                        "    }\n"
                                        "}\n";

// Lines 5 and 6 end after a "." and inside a member's name.
const QByteArray StringMembersSource = "class Members\n"
                                       "{\n"
                                       "    void F()\n"
                                       "    {\n"
                                       "        string name = \"x\";\n"
                                       "        name.\n"
                                       "        name.Sub\n"
                                       "    }\n"
                                       "}\n";

// A row's member name: its text up to its parameters or its type.
QString MemberName(const QString& row)
{
    return row.left(row.indexOf(QRegularExpression(u"[ (]"_s)));
}

class CSharpCompletionPopup : public CompletionPopupFixture {
protected:
    void SetUp() override
    {
        if (!m_info->HasRuntime())
            GTEST_SKIP() << "needs Mono: its runtime library does not answer";
        m_view = OpenSource(u"Complete.cs"_s, CSharpSource);
        ASSERT_NE(m_view, nullptr);
    }

    std::unique_ptr<CDotNetTypeInfo> m_info = CreateDotNetTypeInfo();
    CSourceEdit* m_view = nullptr;
};

} // namespace

TEST_F(CSharpCompletionPopup, ADotAfterAClassListsItsPropertiesByNameAndTabPutsOneIn)
{
    CPopupListCtrl* list = TypeAndWaitForList(m_view, 5, u"."_s);
    ASSERT_NE(list, nullptr);
    const QStringList rows = Rows(*list);
    for (const QString& member : { u"Out : System.IO.TextWriter"_s, u"WriteLine(String value) : Void"_s })
        EXPECT_TRUE(rows.contains(member))
            << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
    EXPECT_TRUE(rows.filter(u"get_"_s).isEmpty()) << rows.join(u", "_s).toStdString();
    QTest::keyClicks(list, u"Ou"_s);
    QTest::keyClick(list, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(Line(5), u"        Console.Out"_s);
}

// A variable's type gives its instance members; the type's statics stay out.
TEST_F(CSharpCompletionPopup, ADotAfterAStringVariableListsTheInstanceMembersOfString)
{
    CSourceEdit* view = OpenSource(u"Variable.cs"_s, StringVariableSource);
    ASSERT_NE(view, nullptr);
    CPopupListCtrl* list = TypeAndWaitForList(view, 5, u"."_s);
    ASSERT_NE(list, nullptr);
    const QStringList rows = Rows(*list);
    for (const QString& member : { u"Substring(Int32 startIndex) : String"_s, u"Length : Int32"_s })
        EXPECT_TRUE(rows.contains(member))
            << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
    EXPECT_FALSE(rows.contains(u"IsNullOrEmpty(String value) : Boolean"_s)) << "a static member";
}

// A library type lists what code outside the library may call, by name, so
// that a user can find a member by reading or by typing its first letters.
TEST_F(CSharpCompletionPopup, ALibraryTypeListsOnlyItsPublicMembersInNameOrder)
{
    std::vector<DotNetMember> hidden;
    // The internal bit asks for non-public members too; the protected bit
    // is what a private member lacks.
    constexpr unsigned Private = 0x18, Protected = 0x04;
    m_info->ListMembers(u"System.String"_s, Private, Protected, true, true, false, true, true, hidden);
    std::erase_if(hidden, [](const DotNetMember& member) { return member.kind == u"super"_s; });
    ASSERT_FALSE(hidden.empty()) << "the class library has private members of String to hide";
    CSourceEdit* view = OpenSource(u"Variable.cs"_s, StringVariableSource);
    ASSERT_NE(view, nullptr);
    CPopupListCtrl* list = TypeAndWaitForList(view, 5, u"."_s);
    ASSERT_NE(list, nullptr);
    const QStringList rows = Rows(*list);
    for (const DotNetMember& member : hidden)
        EXPECT_FALSE(rows.contains(member.text)) << member.text.toStdString();
    QStringList names; // the base class's row aside
    for (const QString& row : rows)
        if (!row.startsWith(u" superclass"_s))
            names << MemberName(row);
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
}

// A parameter or local declared with a class of the file lists that class's
// members, as a field of it does.
TEST_F(CSharpCompletionPopup, ADotAfterAParameterOrLocalOfASourceClassListsItsMembers)
{
    for (const char* variable : { "other", "local" }) {
        const QByteArray source = QByteArray("class Shape\n"
                                             "{\n"
                                             "    public int Size;\n"
                                             "    void F(Shape other)\n"
                                             "    {\n"
                                             "        Shape local = null;\n"
                                             "        ")
            + variable + "\n    }\n}\n";
        CSourceEdit* view = OpenSource(QString::fromLatin1(variable) + u".cs"_s, source);
        ASSERT_NE(view, nullptr);
        CPopupListCtrl* list = TypeAndWaitForList(view, 6, u"."_s);
        ASSERT_NE(list, nullptr) << variable;
        EXPECT_TRUE(Rows(*list).contains(u"Size : int"_s)) << variable;
        QTest::keyClick(list, Qt::Key_Escape);
        Settle();
    }
}

// A local declared "var" and created with "new" has the type it creates: a
// class of the file or of the class library.
TEST_F(CSharpCompletionPopup, ADotAfterAVarLocalCreatedWithNewListsTheMembersOfItsType)
{
    struct Case {
        QString file;
        const char* creation;
        QString member;
    };
    const Case cases[] = {
        { u"Source.cs"_s, "new Shape()", u"Size : int"_s },
        { u"Library.cs"_s, "new System.Text.StringBuilder(16)", u"Append(String value) : StringBuilder"_s },
    };
    for (const auto& [file, creation, member] : cases) {
        const QByteArray source = QByteArray("class Shape\n"
                                             "{\n"
                                             "    public int Size;\n"
                                             "    void F()\n"
                                             "    {\n"
                                             "        var made = ")
            + creation + ";\n        made\n    }\n}\n";
        CSourceEdit* view = OpenSource(file, source);
        ASSERT_NE(view, nullptr);
        CPopupListCtrl* list = TypeAndWaitForList(view, 6, u"."_s);
        ASSERT_NE(list, nullptr) << creation;
        const QStringList rows = Rows(*list);
        EXPECT_TRUE(rows.contains(member))
            << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
        QTest::keyClick(list, Qt::Key_Escape);
        Settle();
    }
}

// Ctrl+Space lists what "." lists, for the name being typed at the caret:
// after "name." the members of string, inside "name.Sub" those that begin
// with "Sub", and the letters typed into the list go on from it; the chosen
// name takes the place of the part typed.
TEST_F(CSharpCompletionPopup, CtrlSpaceListsTheMembersOfTheVariablesTypeAtTheCaret)
{
    CSourceEdit* view = OpenSource(u"Members.cs"_s, StringMembersSource);
    ASSERT_NE(view, nullptr);
    const struct {
        int line;
        QString typed;
        QStringList listed;
    } cases[] = {
        { 5, QString(), { u"Substring(Int32 startIndex) : String"_s, u"Length : Int32"_s } },
        { 6, u"Sub"_s, { u"Substring(Int32 startIndex) : String"_s } },
    };
    for (const auto& c : cases) {
        const QString before = Line(c.line);
        CPopupListCtrl* list = CtrlSpaceAndWaitForList(view, c.line);
        ASSERT_NE(list, nullptr) << c.line;
        EXPECT_EQ(Line(c.line), before) << "Ctrl+Space types no blank";
        const QStringList rows = Rows(*list);
        for (const QString& member : c.listed)
            EXPECT_TRUE(rows.contains(member))
                << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
        for (const QString& row : rows)
            EXPECT_TRUE(row.startsWith(c.typed, Qt::CaseInsensitive)) << row.toStdString();
        CloseList(list);
    }
    CPopupListCtrl* list = CtrlSpaceAndWaitForList(view, 6);
    ASSERT_NE(list, nullptr);
    // The name's next letters go on from the part typed.
    QTest::keyClicks(list, u"st"_s);
    EXPECT_EQ(list->TypedPrefix(), u"Subst"_s);
    QTest::keyClick(list, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(Line(6), u"        name.Substring"_s);
}
