// Member completion as the user meets it: typing in a real Java or C#
// editor runs the shipped completion script, whose list opens next to the
// caret and puts the chosen name in.

#include "ScriptUiTestSupport.h"
#include "base/DocumentRequestRecords.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "controls/PopupListCtrl.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/classes/JdkLocation.h"
#include "java/scripting/JavaUtilities.h"
#include "languages/ColorClassTable.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QByteArray Source = "import java.util.*;\n"
                          "class Complete {\n"
                          "  List<String> names;\n"
                          "  void f() {\n"
                          "    names\n"
                          "    Object made = new\n"
                          "  }\n"
                          "}\n";

class JavaCompletionPopup : public ScriptUiFixture {
protected:
    JavaCompletionPopup()
    {
        CFolderLayout layout = CFolderLayout::Current();
        layout.tools = testsupport::SourceDir() + u"/data/Tools"_s;
        CFolderLayout::Publish(layout);
        ColorClassTable().DefineBuiltInClasses();
        CreateBuiltInTemplates(*m_manager);
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities));
    }
    // The fixture source in a Java editor; the lookups need the JDK's classes.
    void SetUp() override
    {
        if (FindJdkHome().isEmpty())
            GTEST_SKIP() << "no JDK";
        m_view = OpenSource(u"Complete.java"_s, Source);
        ASSERT_NE(m_view, nullptr);
    }
    ~JavaCompletionPopup() override
    {
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr());
        m_manager->CloseDocuments(true);
    }

    // The file in the editor of its kind.
    CSourceEdit* OpenSource(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        testsupport::WriteFile(path, text);
        COpenOptions options;
        auto* document = dynamic_cast<CSourceDoc*>(reinterpret_cast<CDocument*>(
            SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path))));
        m_document = document;
        return document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
    }

    // Types at the end of a line and waits for the list the key opens.
    CPopupListCtrl* TypeAndWaitForList(CSourceEdit* view, int line, const QString& keys)
    {
        view->setFocus();
        view->SetCaretLine(
            line, int(m_document->TextModel().GetLine(line)->Text().size()), CaretScroll::Keep);
        QTest::keyClicks(view, keys);
        QTest::qWaitFor(
            [] {
                MessageHub::PumpPending();
                return CPopupListCtrl::TopList() != nullptr;
            },
            20000);
        return CPopupListCtrl::TopList();
    }

    // Types the keys faster than the program follows: every key waits in the
    // window's queue before the first is handled, as when the user types on
    // while a completion script runs. '\r' is Enter.
    static void TypeAhead(CSourceEdit* view, const QString& keys)
    {
        view->setFocus();
        QWindow* window = view->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        for (const QChar key : keys) {
            const int code = key == u'\r' ? int(Qt::Key_Return) : int(key.toUpper().unicode());
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, key));
        }
        // Done when the keys and what they set going have run and no list is open.
        QTest::qWaitFor(
            [] {
                MessageHub::PumpPending();
                return CPopupListCtrl::TopList() == nullptr;
            },
            20000);
        Settle();
    }

    static QStringList Rows(const CPopupListCtrl& list)
    {
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            rows << list.item(row)->text();
        return rows;
    }

    QString Line(int line) const { return m_document->TextModel().GetLine(line)->Text(); }
    void PutCaretAtEnd(int line) const
    {
        m_view->SetCaretLine(line, int(Line(line).size()), CaretScroll::Keep);
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            MessageHub::PumpPending();
            QApplication::processEvents();
        }
    }

    std::unique_ptr<CLanternDocManager> m_manager = std::make_unique<CLanternDocManager>();
    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

} // namespace

TEST_F(JavaCompletionPopup, ADotAfterAListListsTheMembersOfJavaUtilListAndTabPutsOneIn)
{
    CPopupListCtrl* list = TypeAndWaitForList(m_view, 4, u"."_s);
    ASSERT_NE(list, nullptr);
    const QStringList rows = Rows(*list);
    for (const QString& member : { u"size()"_s, u"add("_s, u"iterator()"_s, u"isEmpty()"_s })
        EXPECT_FALSE(rows.filter(member).isEmpty())
            << member.toStdString() << " in " << rows.join(u", "_s).toStdString();
    QTest::keyClicks(list, u"isE"_s);
    QTest::keyClick(list, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(Line(4), u"    names.isEmpty"_s);
    // The caret follows the name, so typing goes on after it.
    QTest::keyClicks(m_view, u"()"_s);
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
        { u".isE\r();"_s, u"    names.isEmpty();"_s },
        { u".ite\r().ha\r();"_s, u"    names.iterator().hasNext();"_s },
        { u".siz\r()"_s, u"    names.size()"_s },
    };
    for (const Case& c : cases) {
        PutCaretAtEnd(4);
        TypeAhead(m_view, c.keys);
        EXPECT_EQ(Line(4), c.line) << c.keys.toStdString();
        if (CPopupListCtrl* left = CPopupListCtrl::TopList())
            QTest::keyClick(left, Qt::Key_Escape);
        // Back to the fixture's line for the next case.
        while (Line(4).size() > qsizetype(qstrlen("    names"))) {
            PutCaretAtEnd(4);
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
    PutCaretAtEnd(6);
    TypeAhead(m_view, u".ne\r.co\r;"_s);
    EXPECT_EQ(Line(6), u"        next.next.count;"_s);
}
