// C# completion as the user meets it: "." in a real C# editor runs the
// shipped completion script, whose list shows the members of a class-library
// type, properties by their names.

#include "CompletionPopupFixture.h"
#include "languages/csharp/DotNetTypeInfo.h"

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
    CSourceEdit* view = OpenSource(u"Variable.cs"_s,
        "class Variable\n"
        "{\n"
        "    void F()\n"
        "    {\n"
        "        string name = \"x\";\n"
        "        name\n"
        "    }\n"
        "}\n");
    ASSERT_NE(view, nullptr);
    CPopupListCtrl* list = TypeAndWaitForList(view, 5, u"."_s);
    ASSERT_NE(list, nullptr);
    const QStringList rows = Rows(*list);
    for (const QString& member : { u"Substring(Int32 startIndex) : String"_s, u"Length : Int32"_s })
        EXPECT_TRUE(rows.contains(member))
            << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
    EXPECT_FALSE(rows.contains(u"IsNullOrEmpty(String value) : Boolean"_s)) << "a static member";
}
