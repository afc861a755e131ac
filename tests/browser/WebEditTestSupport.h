#pragma once

#include "BrowserTestSupport.h"
#include "browser/WebDoc.h"
#include "browser/WebEdit.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "scripting/objects/editor/Editor.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

// An editor page that logs what the program asks of it. `type(text)`
// records an undoable step through the host object it was started with.
inline constexpr char EditorPage[] = R"(<html><body><p>editor</p><script>
window.log = [];
var host = null;
function Application_Init(h) { host = h; log.push('init ' + h.type + ' ' + h.signature); return true; }
function Edit_Copy() { log.push('copy'); }
function File_Save(path, autoSave) {
  log.push('save ' + autoSave);
  window.external.File.deleteFile(path);
  return window.external.File.copy(window.source, path);
}
function File_Close() { log.push('close'); }
function File_Reload(path) { log.push('reload'); }
function openEditor(kind, load, store) {
  var place = window.external.Host.newRect(10, 10, 310, 210);
  return host.openPopupTextEditor(load, 'Piece', false, kind, place, store, 'var a = 1;') != null;
}
function loadPiece(e, d) { e.append(d); log.push('load'); }
function storePiece(e, d) { log.push('store ' + e.copy(0, 0, 0, e.getLineLength(0))); }
function type(text) {
  host.pushUndoCommand('Type', text, function (t) { log.push('do ' + t); }, function (t) { log.push('undo ' + t); });
}
</script></body></html>)";

// What every fixture with page editors does with them.
namespace webedittest {

inline QVariant Evaluate(CWebEdit& view, const QString& code)
{
    return BrowserTest::Evaluate(view.Browser(), code);
}
inline QString Log(CWebEdit& view)
{
    return Evaluate(view, QStringLiteral("log.join(',')")).toString();
}
inline bool WaitStarted(CWebEdit& view)
{
    if (view.IsPageInitialized())
        return true;
    QSignalSpy started(&view, &CWebEdit::PageInitialized);
    return started.wait(20000);
}
// A page in the program's own Documents folder.
inline QString WriteProgramPage(const CTestFolderLayout& layout, const QString& name, const QByteArray& html)
{
    const QString path = layout.Layout().documents + u'/' + name;
    testsupport::WriteFile(path, html);
    return path;
}
// A file of a kind whose editor is the page, opened as a user opens it.
inline CWebDoc* OpenWithEditorPage(CLanternDocManager& manager, const QString& page, const QString& file)
{
    CDocTypeDefinition definition;
    definition.kindName = QStringLiteral("Notes");
    definition.filterName = QStringLiteral("Notes");
    definition.filterExtension = QStringLiteral(".note");
    definition.baseKind = page;
    CEditorMultiDocTemplate* kind = manager.DefineDocumentType(definition);
    return kind ? dynamic_cast<CWebDoc*>(kind->OpenDocumentFileEx(file, CShowOptions {})) : nullptr;
}

} // namespace webedittest

// Pages that edit files and run dialogs, in a main window's document area.
class WebEditTest : public DocumentAreaTest {
protected:
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }
    void SetUp() override
    {
        DocumentAreaTest::SetUp();
        // Pages reach the editors' script objects too.
        CDocumentLinks links;
        links.documentArea = [area = m_area] { return area; };
        links.makeEditorObject = &MakeEditorObject;
        SetDocumentLinks(links);
    }

    QString ProgramPage(const QString& name, const QByteArray& html) const
    {
        return webedittest::WriteProgramPage(m_layout, name, html);
    }
    static QVariant Evaluate(CWebEdit& view, const QString& code)
    {
        return webedittest::Evaluate(view, code);
    }
    static QString Log(CWebEdit& view) { return webedittest::Log(view); }
    static bool WaitStarted(CWebEdit& view) { return webedittest::WaitStarted(view); }
    CWebDoc* OpenWithEditorPage(const QString& page, const QString& file)
    {
        return webedittest::OpenWithEditorPage(*m_manager, page, file);
    }
    struct StartedNote {
        CWebDoc* document = nullptr;
        CWebEdit* view = nullptr; // null when the window did not open or its page did not start
    };
    // The file in a web edit window on the notes editor page, once the page
    // has started.
    StartedNote OpenStartedNote(const QString& file)
    {
        CWebDoc* document = OpenWithEditorPage(ProgramPage(QStringLiteral("notes.html"), EditorPage), file);
        EXPECT_NE(document, nullptr);
        auto* view = document ? dynamic_cast<CWebEdit*>(document->FirstView()) : nullptr;
        EXPECT_NE(view, nullptr);
        const bool started = view && WaitStarted(*view);
        EXPECT_TRUE(!view || started);
        return { document, started ? view : nullptr };
    }
};
