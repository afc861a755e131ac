#include "FrameDocumentsFixture.h"
#include "WebEditTestSupport.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MenuModel.h"
#include "support/WaitAssertions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// A page that decides Copy, Cut and Delete itself: Copy as the page says
// (not at first), Cut checked and named, Delete always.
constexpr char DecidingPage[] = R"(<p>a note to copy</p><script>
function Application_Init(host) { return true; }
window.copyAllowed = false;
window.seen = [];
function Edit_Copy_Update(ui) { seen.push(ui.type + ' ' + ui.commandID); ui.enable(copyAllowed); }
function Edit_Cut_Update(ui) { ui.setCheck(1); ui.setText('Cu&t Note'); }
function Edit_Clear_Update(ui) { ui.enable(true); }
</script>)";

// A page that leaves the commands' states to the program.
constexpr char PlainPage[] = R"(<p>a note to copy</p><script>
function Application_Init(host) { return true; }
</script>)";

// What the main window shows of one command: its Edit menu item and, where
// it has one, its main toolbar button.
struct Shown {
    bool enabled;
    bool checked;
    QString text; // the menu item's
};

} // namespace

// The edit commands of a page editor in the program's main window: the
// page's update functions decide them where it has them, the page's text
// selection elsewhere, and the menus and toolbar show what they decided.
class WebEditCommandStateTest : public FrameDocumentsFixture {
protected:
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }

    // A file of a kind whose editor is the page, open and started.
    CWebEdit* OpenNote(const QString& name, const QByteArray& page)
    {
        const QString pagePath = webedittest::WriteProgramPage(m_layout, name + u".html"_s, page);
        CWebDoc* document
            = webedittest::OpenWithEditorPage(*m_manager, pagePath, Write(name + u".note"_s, "note"));
        auto* view = document ? dynamic_cast<CWebEdit*>(document->FirstView()) : nullptr;
        return view && webedittest::WaitStarted(*view) ? view : nullptr;
    }
    // Selects the page's text, or nothing, and waits until the view knows.
    static bool Select(CWebEdit& view, bool text)
    {
        webedittest::Evaluate(view,
            text ? u"getSelection().selectAllChildren(document.querySelector('p'))"_s
                 : u"getSelection().removeAllRanges()"_s);
        return QTest::qWaitFor([&] { return view.Browser().page()->hasSelection() == text; }, 10000);
    }
    QAction* MenuItem(int id) const { return m_frame->Menus().FindItem(id); }
    QAction* Button(int id) const
    {
        return m_frame->MainToolBar()->findChild<QAction*>(u"Command%1"_s.arg(id));
    }
    // Opens the menu that holds the item, as the user does; the caller closes it.
    QMenu* OpenMenuOf(int id) const
    {
        QAction* item = MenuItem(id);
        for (QObject* holder : item ? item->associatedObjects() : QObjectList()) {
            if (auto* menu = qobject_cast<QMenu*>(holder)) {
                menu->popup(m_frame->geometry().center());
                return menu;
            }
        }
        return nullptr;
    }
    // The command as the menu item (and the toolbar button, for those that have one) shows it.
    bool Shows(int id, const Shown& expected) const
    {
        const QAction* item = MenuItem(id);
        const QAction* button = Button(id);
        const auto same = [&](const QAction* action) {
            return action->isEnabled() == expected.enabled && action->isChecked() == expected.checked;
        };
        return item && same(item) && item->text() == expected.text && (!button || same(button));
    }
};

TEST_F(WebEditCommandStateTest, ThePagesUpdateFunctionsOrItsSelectionDecideTheEditCommands)
{
    const QString copy = u"&Copy\tCtrl+C"_s;
    const QString cut = u"Cu&t\tCtrl+X"_s;
    const QString remove = u"&Delete\tDel"_s;
    const struct {
        const char* what;
        const char* page;
        bool selection;
        int id;
        Shown shown;
    } rows[] = {
        { "a page's Copy update disables Copy over a selection", DecidingPage, true, cmd::EditCopy,
            { false, false, copy } },
        { "a page's Cut update checks and names Cut, enabled as before", DecidingPage, true, cmd::EditCut,
            { true, true, u"Cu&t Note\tCtrl+X"_s } },
        { "a page's Delete update enables Delete without a selection", DecidingPage, false, cmd::EditClear,
            { true, false, remove } },
        { "without a Copy update Copy goes with a selection", PlainPage, true, cmd::EditCopy,
            { true, false, copy } },
        { "without a Copy update Copy is off without one", PlainPage, false, cmd::EditCopy,
            { false, false, copy } },
        { "without a Cut update Cut goes with a selection", PlainPage, true, cmd::EditCut,
            { true, false, cut } },
        { "without a Delete update Delete is off without one", PlainPage, false, cmd::EditClear,
            { false, false, remove } },
    };
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CWebEdit* view = OpenNote(u"note%1"_s.arg(++round), row.page);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Select(*view, row.selection));
        // What the idle pass and the opening of the Edit menu do.
        m_frame->UpdateToolBarStates();
        QMenu* menu = OpenMenuOf(row.id);
        ASSERT_NE(menu, nullptr);
        // A page's answer comes later: the program shows it without another update.
        ASSERT_TRUE_WITHIN(Shows(row.id, row.shown), 20000);
        menu->close();
    }
    CWebEdit* view = OpenNote(u"seen"_s, DecidingPage);
    ASSERT_NE(view, nullptr);
    m_frame->UpdateToolBarStates();
    ASSERT_TRUE_WITHIN(!webedittest::Evaluate(*view, u"seen.join()"_s).toString().isEmpty(), 20000);
    EXPECT_TRUE(webedittest::Evaluate(*view, u"seen.join()"_s).toString().startsWith(u"CmdUI 57634"_s))
        << "the update function gets the command's state object";
}

TEST_F(WebEditCommandStateTest, TheMenuAndToolbarFollowThePageWithinOneUpdate)
{
    CWebEdit* view = OpenNote(u"mind"_s, DecidingPage);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Select(*view, true));
    m_frame->UpdateToolBarStates();
    QAction* button = Button(cmd::EditCopy);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE_WITHIN(!button->isEnabled(), 20000);
    QMenu* menu = OpenMenuOf(cmd::EditCopy);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(MenuItem(cmd::EditCopy)->isEnabled()) << "the menu opens with the page's last answer";

    // The page changes its mind; one update asks again, and the answer
    // reaches the toolbar and the open menu by itself. (The program's own
    // idle update may ask first: what the button shows right after this
    // update is not the test's to know.)
    webedittest::Evaluate(*view, u"copyAllowed = true"_s);
    m_frame->UpdateToolBarStates();
    ASSERT_TRUE_WITHIN(button->isEnabled() && MenuItem(cmd::EditCopy)->isEnabled(), 20000);
    menu->close();
}

// A page that only checks and names Cut leaves its enabling to the program:
// Cut goes with the selection, as without the function.
TEST_F(WebEditCommandStateTest, ACommandThePageOnlyChecksGoesWithTheSelection)
{
    CWebEdit* view = OpenNote(u"checked"_s, DecidingPage);
    ASSERT_NE(view, nullptr);
    const QString named = u"Cu&t Note\tCtrl+X"_s;
    for (const bool selection : { false, true, false }) {
        SCOPED_TRACE(selection ? "a selection" : "no selection");
        ASSERT_TRUE(Select(*view, selection));
        m_frame->UpdateToolBarStates();
        QMenu* menu = OpenMenuOf(cmd::EditCut);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE_WITHIN(Shows(cmd::EditCut, { selection, true, named }), 20000);
        menu->close();
    }
}

TEST_F(WebEditCommandStateTest, AViewThatGoesWhileItsPageIsAskedIsLeftAlone)
{
    CWebEdit* view = OpenNote(u"gone"_s, DecidingPage);
    ASSERT_NE(view, nullptr);
    QPointer<CWebEdit> watched(view);
    m_frame->UpdateToolBarStates(); // the page is asked ...
    view->GetDocument()->OnCloseDocument(); // ... and its window closes before it answers
    ASSERT_TRUE_WITHIN(watched.isNull(), 20000);

    // The program goes on with another page, whose answers arrive as before.
    CWebEdit* other = OpenNote(u"other"_s, DecidingPage);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Select(*other, true));
    m_frame->UpdateToolBarStates();
    ASSERT_TRUE_WITHIN(!Button(cmd::EditCopy)->isEnabled(), 20000);
}

// The page keeps its text to itself while it has Copy off: the key does not
// copy behind the greyed command, and copies once the page allows it.
TEST_F(WebEditCommandStateTest, TheCopyKeyDoesNotCopyWhatThePageHasCopyOffFor)
{
    CWebEdit* view = OpenNote(u"keys"_s, DecidingPage);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Select(*view, true));
    QWidget* page = view->Browser().focusProxy();
    ASSERT_NE(page, nullptr);
    m_frame->activateWindow();
    page->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"before"_s);
    m_frame->UpdateToolBarStates();
    ASSERT_TRUE_WITHIN(!Button(cmd::EditCopy)->isEnabled(), 20000);
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Copy))
        QTest::keySequence(page, key);
    QTest::keyRelease(page, Qt::Key_Control);
    QTest::qWait(500);
    EXPECT_EQ(clipboard->text(), u"before"_s);

    webedittest::Evaluate(*view, u"copyAllowed = true"_s);
    m_frame->UpdateToolBarStates();
    ASSERT_TRUE_WITHIN(Button(cmd::EditCopy)->isEnabled(), 20000);
    QTest::keySequence(page, QKeySequence::Copy);
    // Offscreen the keyboard state is that of the keys sent, and Ctrl stays
    // down in it after a key the page took: let go of it for the tests that follow.
    QTest::keyRelease(page, Qt::Key_Control);
    ASSERT_TRUE_WITHIN(clipboard->text() == u"a note to copy"_s, 10000);
}
