#pragma once

#include "BrowserTestSupport.h"
#include "browser/WebDoc.h"
#include "browser/WebEdit.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "scripting/objects/Editor.h"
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
        const QString path = m_layout.Layout().documents + u'/' + name;
        testsupport::WriteFile(path, html);
        return path;
    }
    static QVariant Evaluate(CWebEdit& view, const QString& code)
    {
        return BrowserTest::Evaluate(view.Browser(), code);
    }
    static QString Log(CWebEdit& view) { return Evaluate(view, QStringLiteral("log.join(',')")).toString(); }
    static bool WaitStarted(CWebEdit& view)
    {
        if (view.IsPageInitialized())
            return true;
        QSignalSpy started(&view, &CWebEdit::PageInitialized);
        return started.wait(20000);
    }
    // A file of a kind whose editor is the page, opened as a user opens it.
    CWebDoc* OpenWithEditorPage(const QString& page, const QString& file)
    {
        CDocTypeDefinition definition;
        definition.kindName = QStringLiteral("Notes");
        definition.filterName = QStringLiteral("Notes");
        definition.filterExtension = QStringLiteral(".note");
        definition.baseKind = page;
        CEditorMultiDocTemplate* kind = m_manager->DefineDocumentType(definition);
        return kind ? dynamic_cast<CWebDoc*>(kind->OpenDocumentFileEx(file, CShowOptions {})) : nullptr;
    }
};
