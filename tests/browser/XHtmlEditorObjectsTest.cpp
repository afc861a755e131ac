/*
 * Loads a page of images, a form field and a positioned block, selects them with simulated mouse
 * presses, and runs the editor's commands on the selection. Small helper functions put into the
 * page press elements and describe the selection as text, so a test compares one string instead of
 * many elements. Undo brings the selection back along with the objects, and several checks rely on
 * that to go on without selecting again. The last tests reach the same page from outside, through
 * the script objects for its document and window.
 */
#include "XHtmlEditorFixture.h"
#include "base/ScriptArguments.h"
#include "browser/XHtmlUndoRecord.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

// Images, form controls and positioned elements selected as objects in the
// visual editor, and the editing commands acting on all of them.

namespace {

// Holds each kind of object the tests press: two images inside text, a form field and an
// absolutely positioned block. The images have no source, so their width and height give them an
// area to press in. The ids are what the helpers and the expected strings go by.
constexpr char ObjectPage[] = "<html><head><title>Objects</title></head>\n<body>\n"
                              "<p id=text>One <img id=i1 width=20 height=20 alt=first> two "
                              "<img id=i2 width=20 height=20 alt=second> three.</p>\n"
                              "<p>Field: <input id=f value=typed></p>\n"
                              "<div id=box style=\"position:absolute; left:300px; top:10px; width:60px; "
                              "height:30px\">Box</div>\n"
                              "</body></html>\n";

// `press(id, keys)`: a left-button press and release in the middle of the
// element, as the engine sends them; `selected()`: the selected objects' ids
// with the primary one marked by a star, then the number of frames shown
// (and of solid ones, when not one).
constexpr char16_t Helpers[] = uR"JS(
window.press = function (id, keys) {
  const element = document.getElementById(id), r = element.getBoundingClientRect();
  const x = Math.round((r.left + r.right) / 2), y = Math.round((r.top + r.bottom) / 2);
  for (const [type, buttons] of [['mousedown', 1], ['mouseup', 0]])
    element.dispatchEvent(new MouseEvent(type, Object.assign({ bubbles: true, cancelable: true,
      clientX: x, clientY: y, button: 0, buttons }, keys || {})));
};
window.selected = function () {
  const objects = window.__tavelinObjects, primary = objects.primary();
  const marks = Array.from(document.querySelectorAll('#tavelin-object-marks > div'));
  const solid = marks.filter((mark) => mark.style.borderStyle === 'solid').length;
  return objects.selected().map((element) => (element === primary ? '*' : '') + element.id).join()
    + ' ' + marks.length + (marks.length && solid !== 1 ? ' solid ' + solid : '');
};)JS";

// Lists the objects still in the page, in the order of this array whatever their order in the
// page: 'i1,i2,f,box' at first and 'box' once the other three are deleted.
const QString Present = u"['i1', 'i2', 'f', 'box'].filter((id) => document.getElementById(id)).join()"_s;

} // namespace

class XHtmlEditorObjectsTest : public XHtmlEditorTest {
protected:
    void OpenObjects()
    {
        ASSERT_NE(OpenVisual(Write(u"objects.html"_s, ObjectPage)), nullptr);
        // The helpers read the selection from this object, so it has to exist before they are
        // used.
        ASSERT_TRUE(WaitFor(u"!!window.__tavelinObjects"_s));
        Evaluate(QString::fromUtf16(Helpers));
    }
    // Needs OpenObjects first. The plain press starts a selection with i1, Shift adds i2 and Ctrl
    // adds f; f was pressed last and gets the star. Three frames with a single solid one give
    // 'i1,i2,*f 3'.
    void SelectThree()
    {
        Evaluate(u"press('i1'); press('i2', { shiftKey: true }); press('f', { ctrlKey: true })"_s);
        ASSERT_EQ(Evaluate(u"selected()"_s), u"i1,i2,*f 3"_s);
    }
    // Polls for up to 100 rounds of 20 ms, because a command's state follows a selection made in
    // the page with a delay.
    bool WaitForEnabled(int command)
    {
        for (int round = 0; round < 100; ++round) {
            if (m_visual->UpdateCommand(command)->enabled)
                return true;
            QTest::qWait(20);
        }
        return false;
    }
};

TEST_F(XHtmlEditorObjectsTest, PressesSelectObjectsAndShiftOrCtrlAddsThem)
{
    OpenObjects();
    const QString before = m_document->Text();
    // The rows build on each other: each starts from the selection the row before it left, so
    // their order matters. The fourth row, for instance, moves the star from f to i1 while all
    // three stay selected. An expected ' 0' is an empty list of ids, the space, and no frames.
    const struct {
        const char16_t* presses;
        const char16_t* expected;
        const char* why;
    } cases[] = {
        { u"press('i1')", u"*i1 1", "an image is an object; no caret is placed in the page" },
        { u"press('i2', { shiftKey: true })", u"i1,*i2 2", "Shift adds; the last pressed is the primary" },
        { u"press('f', { ctrlKey: true })", u"i1,i2,*f 3", "Ctrl adds a form control" },
        { u"press('i1', { shiftKey: true })", u"*i1,i2,f 3", "adding a selected one makes it the primary" },
        { u"press('box')", u"*box 1", "a plain press starts again, on a positioned element" },
        { u"press('box')", u" 0", "a second press enters the positioned element's text" },
        { u"press('f'); press('text')", u" 0", "a press on text ends the selection" },
        { u"press('i2'); getSelection().selectAllChildren(document.getElementById('text'))", u" 0",
            "selecting text ends it too" },
    };
    for (const auto& c : cases) {
        Evaluate(QString::fromUtf16(c.presses));
        EXPECT_TRUE(WaitFor(u"selected() === '%1'"_s.arg(QString::fromUtf16(c.expected))))
            << c.why << ": " << Evaluate(u"selected()"_s).toString().toStdString();
    }
    // The last row left nothing selected, so one object is selected again: no caret may stand in
    // the page meanwhile, and the source must be unchanged with an object still selected.
    Evaluate(u"press('i1')"_s);
    EXPECT_EQ(Evaluate(u"getSelection().rangeCount"_s), 0);
    ShowSource();
    EXPECT_EQ(m_document->Text(), before) << "selecting objects changes nothing";
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
}

TEST_F(XHtmlEditorObjectsTest, CopyDeleteCutAndUndoActOnEverySelectedObject)
{
    OpenObjects();
    SelectThree();
    // The selection made in the page takes a while to reach the commands. Once Clear is enabled,
    // Copy and Cut must be as well, without a further wait.
    ASSERT_TRUE(WaitForEnabled(CXHtmlEditor::ClearCommand));
    EXPECT_TRUE(m_visual->UpdateCommand(CXHtmlEditor::CopyCommand)->enabled);
    EXPECT_TRUE(m_visual->UpdateCommand(CXHtmlEditor::CutCommand)->enabled);

    // Plain text replaces whatever the clipboard held, so HTML found there afterwards comes from
    // the Copy command.
    QApplication::clipboard()->setText(u"before"_s);
    m_visual->OnCommand(CXHtmlEditor::CopyCommand);
    // Read anew at each poll, since the copy may reach the clipboard after OnCommand has returned.
    // A clipboard without data counts as empty HTML.
    const auto clipboardHtml = [] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? data->html() : QString();
    };
    // The ids are quoted here though the source writes them without quotes, as the copied markup
    // is written out from the page. Once f has arrived, the two images must be there too.
    ASSERT_TRUE_WITHIN(clipboardHtml().contains(u"id=\"f\""_s), 20000);
    EXPECT_TRUE(clipboardHtml().contains(u"id=\"i1\""_s));
    EXPECT_TRUE(clipboardHtml().contains(u"id=\"i2\""_s));
    EXPECT_EQ(Evaluate(Present), u"i1,i2,f,box"_s) << "copying removes nothing";

    m_visual->OnCommand(CXHtmlEditor::ClearCommand);
    EXPECT_EQ(Evaluate(Present), u"box"_s);
    // Three objects were deleted, yet there is one record, so a single Undo has to restore them
    // all.
    ASSERT_EQ(m_visual->UndoRecords().size(), 1u);
    EXPECT_EQ(m_visual->UpdateCommand(CXHtmlEditor::UndoCommand)->text, u"&Undo Delete"_s);
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_EQ(Evaluate(Present), u"i1,i2,f,box"_s) << "one undo brings every object back";
    EXPECT_EQ(Evaluate(u"selected()"_s), u"i1,i2,*f 3"_s) << "selected again, the primary kept";
    EXPECT_TRUE(m_visual->UndoRecords().empty());

    // Without this reset the HTML left by Copy, which also holds i2, would satisfy the wait after
    // Cut.
    QApplication::clipboard()->setText(u"before"_s);
    // Cut acts on the selection that the undo has just restored; nothing is pressed again in
    // between.
    m_visual->OnCommand(CXHtmlEditor::CutCommand);
    EXPECT_EQ(Evaluate(Present), u"box"_s);
    ASSERT_TRUE_WITHIN(clipboardHtml().contains(u"id=\"i2\""_s), 20000);
    EXPECT_EQ(m_visual->UpdateCommand(CXHtmlEditor::UndoCommand)->text, u"&Undo Cut"_s);
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_EQ(Evaluate(Present), u"i1,i2,f,box"_s);
    // Comparing the whole paragraph shows that each image went back between the same words, with
    // its attributes intact.
    EXPECT_EQ(Evaluate(u"document.getElementById('text').innerHTML"_s),
        u"One <img id=\"i1\" width=\"20\" height=\"20\" alt=\"first\"> two "
        u"<img id=\"i2\" width=\"20\" height=\"20\" alt=\"second\"> three."_s)
        << "back where they were";

    // A positioned block goes whole, not only its text.
    Evaluate(u"press('box')"_s);
    // The single press before this selects the block as an object; a second one would have entered
    // its text instead.
    m_visual->OnCommand(CXHtmlEditor::ClearCommand);
    EXPECT_EQ(Evaluate(Present), u"i1,i2,f"_s);
    EXPECT_FALSE(Evaluate(u"document.body.textContent"_s).toString().contains(u"Box"_s));
    m_visual->OnCommand(CXHtmlEditor::UndoCommand);
    EXPECT_EQ(Evaluate(Present), u"i1,i2,f,box"_s);
    EXPECT_EQ(Evaluate(u"selected()"_s), u"*box 1"_s);
    // Takes up the deletion just undone, so it needs no selection step of its own.
    m_visual->OnCommand(CXHtmlEditor::RedoCommand);
    EXPECT_EQ(Evaluate(Present), u"i1,i2,f"_s) << "redo takes it out again";
}

TEST_F(XHtmlEditorObjectsTest, TheDeleteKeyRemovesThemAllAndTheSourceTakesThatAsOneStep)
{
    OpenObjects();
    const QString before = m_document->Text();
    QWidget* keys = m_visual->Browser().focusProxy();
    ASSERT_NE(keys, nullptr);
    // The key presses below go to the engine's input widget, which therefore needs the focus
    // before the objects are selected.
    keys->setFocus();
    SelectThree();
    // A letter typed while objects are selected must neither replace them nor land in the text.
    // The paragraph has no x of its own, so one found later could come only from this key.
    QTest::keyClick(keys, Qt::Key_X);
    QTest::keyClick(keys, Qt::Key_Delete);
    EXPECT_TRUE(WaitFor(Present + u" === 'box'"_s));
    EXPECT_FALSE(Evaluate(u"document.getElementById('text').textContent"_s).toString().contains(u'x'))
        << "typing over objects changes nothing";
    // The page's own undo key takes the removal back whole, and its redo key makes it again.
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor(Present + u" === 'i1,i2,f,box'"_s));
    QTest::keyClick(keys, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor(Present + u" === 'box'"_s));

    // Showing the source stores the page. By now the objects have been removed, restored and
    // removed again, but the source sees only the difference between its old text and the final
    // page.
    ShowSource();
    const QString after = m_document->Text();
    EXPECT_FALSE(after.contains(u"<IMG"_s, Qt::CaseInsensitive)) << after.toStdString();
    EXPECT_FALSE(after.contains(u"<INPUT"_s, Qt::CaseInsensitive)) << after.toStdString();
    // The block was not selected and must survive. These checks ignore case, so they do not depend
    // on how the stored tags are spelled.
    EXPECT_TRUE(after.contains(u"Box</DIV>"_s, Qt::CaseInsensitive)) << after.toStdString();
    // The element that holds the selection frames has an id beginning with this word, so finding
    // it in the source would mean that editor marks were stored with the page.
    EXPECT_FALSE(after.contains(u"tavelin"_s)) << "nothing of the selection is stored";
    // The page went through a delete, an undo and a redo, but one step back in the source must
    // give the original text exactly.
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    EXPECT_EQ(m_document->Text(), before) << "one undo in the source";
}

// Scripts read and change the page the visual editor shows through its document.
TEST_F(XHtmlEditorObjectsTest, TheActiveDomIsThePageDocumentOfTheVisualEditor)
{
    OpenObjects();
    // Members are called by name through the automation interface, as a script would, instead of
    // through the C++ classes.
    platform::DispatchRef<CXHost> host(new CXHost);
    const platform::InvokeOutcome dom
        = platform::InvokeMember(*host, u"getActiveDOM", platform::DISPATCH_METHOD);
    ASSERT_TRUE(dom.Succeeded());
    platform::Dispatch* document = dom.value.DispatchValue();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(
        platform::InvokeMember(*document, u"title", platform::DISPATCH_PROPERTYGET).value.ToText().value,
        u"Objects"_s);
    // The result is an object in its own right, so its innerText can be read by a further call.
    // The text shows that it stands for the block in the page.
    const platform::InvokeOutcome box = platform::InvokeMember(
        *document, u"getElementById", platform::DISPATCH_METHOD, { platform::Variant(u"box"_s) });
    ASSERT_TRUE(box.Succeeded());
    ASSERT_NE(box.value.DispatchValue(), nullptr);
    EXPECT_EQ(platform::InvokeMember(*box.value.DispatchValue(), u"innerText", platform::DISPATCH_PROPERTYGET)
                  .value.ToText()
                  .value,
        u"Box"_s);
    // The program's objects stay out of the page's own scripts.
    EXPECT_EQ(Evaluate(u"typeof window.__tavelinHeldObjects"_s), u"undefined"_s);
}

// The visual editor's script object hands out the page's window: a script
// reads the document through it and calls the page's own functions.
TEST_F(XHtmlEditorObjectsTest, AScriptReachesThePageWindowThroughTheVisualEditor)
{
    ASSERT_NE(OpenVisual(Write(u"functions.html"_s,
                  "<html><head><title>Functions</title>\n"
                  "<script>function twice(n) { return 2 * n; }\nvar greeting = 'hello';</script></head>\n"
                  "<body><p id=p>Text</p></body></html>\n")),
        nullptr);
    // Makes sure that the page has run its own script before the host script calls into it.
    ASSERT_EQ(Evaluate(u"typeof twice"_s), u"function"_s);
    RegisterScriptEngines();
    // Scripts reach the Host as the program's scripts do.
    const CScriptHostLinks previous = ScriptHostLinks();
    // A changed copy, so that the links other than makeHost stay as they were; the previous set is
    // put back at the end.
    CScriptHostLinks links = previous;
    // Each host is made for the site that asks for it, so the script's calls run with a host that
    // knows its site.
    links.makeHost = [](CScriptSite& site) { return platform::DispatchPtr(new CXHost(&site)); };
    SetScriptHostLinks(links);
    // Each part of the log tests one way into the page: the title gives 'Functions', twice(21)
    // gives 42, Greeting finds the variable declared as greeting and gives 'hello', and the
    // paragraph gives 'Text'. Handing the page's document to a page function must throw, which
    // adds 'refused'.
    const QString script = Write(u"window.script"_s,
        "!!script\n"
        "var w = getActiveDHTMLEditor().window;\n"
        "var log = w.document.title + ' ' + w.twice(21) + ' ' + w.Greeting + ' ' + "
        "w.document.getElementById('p').innerText;\n"
        "try { w.twice(w.document); } catch (e) { log += ' refused'; }\n"
        "setGlobal('log', log);\n"
        "!!/script\n");
    platform::DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(script));
    site->Run();
    // If the script stopped before setGlobal there is no such value; the empty one used in its
    // place makes the comparison fail with a readable message.
    EXPECT_EQ(VariantToString(GetScriptGlobal(u"log"_s).value_or(platform::Variant())),
        u"Functions 42 hello Text refused"_s);
    // The script global and the host links outlive this test, so both are put back for the tests
    // that follow in the same process.
    RemoveScriptGlobal(u"log"_s);
    SetScriptHostLinks(previous);
    EXPECT_EQ(Evaluate(u"typeof window.__tavelinHeldObjects"_s), u"undefined"_s)
        << "the program's objects stay out of the page's own scripts";
}
