#pragma once

#include "BrowserTestSupport.h"
#include "browser/VisualPageScript.h"
#include "browser/XHtmlEditor.h"
#include "documents/DocManager.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr char Page[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                        "<html><head><title>T</title>\n"
                        "<script>\n// no semicolons\nvar a = 1\n</script>\n"
                        "<style>p > b { color: red }</style></head>\n"
                        "<BODY bgcolor=white>\n"
                        "<P id=first class=intro>First   paragraph,&nbsp;spelled\n the source's way.</P>\n"
                        "<!-- a comment > with a bracket -->\n"
                        "<p id=second>Second paragraph.</p>\n"
                        "<pre>  kept   as is</pre>\n"
                        "</BODY>\n</html>\n";

// Shows the visual tab of the document's window and waits until it has
// loaded the source; nulls when the window has none or it did not load.
struct CVisualTab {
    CXHtmlEditor* view = nullptr;
    QTabWidget* tabs = nullptr;
};
inline CVisualTab ShowVisualTab(CSourceDoc& document)
{
    CVisualTab tab;
    for (CDocumentView* view : document.Views()) {
        if (auto* visual = dynamic_cast<CXHtmlEditor*>(view))
            tab.view = visual;
    }
    tab.tabs = tab.view ? qobject_cast<QTabWidget*>(tab.view->parentWidget()->parentWidget()) : nullptr;
    if (!tab.tabs)
        return {};
    QSignalSpy loaded(tab.view, &CXHtmlEditor::PageLoaded);
    tab.tabs->setCurrentWidget(tab.view);
    return loaded.wait(20000) ? tab : CVisualTab {};
}

} // namespace

// HTML documents with a visual tab beside the source, as a user has them.
class XHtmlEditorTest : public HtmlTabAreaTest {
protected:
    XHtmlEditorTest()
        : HtmlTabAreaTest(u"Visual"_s, u"htmleditor"_s)
    {
    }

    // Opens the file and shows its visual tab, loaded; null when there is none.
    CXHtmlEditor* OpenVisual(const QString& path, bool editable = true)
    {
        m_document = Open(path);
        if (!m_document)
            return nullptr;
        m_document->SetEditingAllowed(editable);
        const CVisualTab tab = ShowVisualTab(*m_document);
        m_visual = tab.view;
        m_tabs = tab.tabs;
        return m_visual;
    }
    void ShowSource() { m_tabs->setCurrentIndex(0); }
    QVariant Evaluate(const QString& code) { return BrowserTest::Evaluate(m_visual->Browser(), code); }
    // Types at the end of the second paragraph as the editor types.
    void TypeInSecondParagraph(const QString& words)
    {
        ASSERT_TRUE(Evaluate(
            u"(function () { const text = document.getElementById('second').firstChild;"
            " getSelection().collapse(text, text.length);"
            " return document.execCommand('insertText', false, %1); })()"_s.arg(visualscript::Quoted(words)))
                        .toBool());
    }
    bool WaitFor(const QString& condition)
    {
        return BrowserTest::WaitFor(m_visual->Browser(), condition, 10000);
    }
    // Waits until the Undo command's text is that (the page's state comes later).
    bool WaitForUndoText(const QString& text)
    {
        for (int round = 0; round < 100; ++round) {
            if (m_visual->UpdateCommand(CXHtmlEditor::UndoCommand)->text == text)
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    CSourceDoc* m_document = nullptr;
    CXHtmlEditor* m_visual = nullptr;
    QTabWidget* m_tabs = nullptr;
};
