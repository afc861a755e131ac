/*
 * Maps two blocks of command ids onto the table of known code pages, one for the active source
 * document and one for the default. An item's id is its block's first id plus the page's index in
 * the table, so building the menus, running a command and updating an item all depend on the same
 * table order. The default is kept in the document settings and the other choice in the document
 * itself.
 */
#include "mainframe/CodePageMenus.h"

#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MenuModel.h"
#include "platform/CmdUI.h"
#include "platform/CodePages.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// The blocks start at 29010 and 29200 and the document's is tested first, so the table may hold at
// most 190 pages before the two overlap.
constexpr int FirstDocumentItem = cmd::FirstCodePageCommand;
constexpr int FirstDefaultItem = cmd::FirstDefaultCodePageCommand;

// The code page an id chooses from the menu that starts at `first`; 0 when none.
int CodePageOf(int id, int first)
{
    const std::span<const platform::CodePage> pages = platform::KnownCodePages();
    // Id 29203 with first 29200 gives index 3. An id below first gives a negative index, which the
    // test rejects along with one past the table's end.
    const qsizetype index = qsizetype(id) - first;
    return index >= 0 && index < qsizetype(pages.size()) ? pages[index].number : 0;
}

CSourceDoc* ActiveSourceDocument()
{
    CDocumentView* view = ActiveDocumentView();
    // Null when the active view is no source editor or its document is of another type; callers
    // must allow for that.
    return view && view->IsSourceEditor() ? dynamic_cast<CSourceDoc*>(view->GetDocument()) : nullptr;
}

// New documents are saved in UTF-8 until the user chooses otherwise.
int DefaultCodePage()
{
    const int chosen = DocumentSettings().defaultCodePage;
    return chosen != 0 ? chosen : platform::CodePageOfFormat({});
}

void AddCodePageItems(CMenuModel& model, QMenu* menu, int first)
{
    const std::span<const platform::CodePage> pages = platform::KnownCodePages();
    for (int i = 0; i < int(pages.size()); ++i) {
        QAction* item
            = model.AddItem(menu, first + i, QString::fromUtf16(pages[i].name), CMenuModel::KeyText::None);
        item->setCheckable(true);
    }
}

} // namespace

void CCodePageCommands::AddMenus(CMenuModel& model, QMenu* fileMenu)
{
    if (!fileMenu)
        return;
    QAction* print = nullptr;
    for (QAction* item : fileMenu->actions()) {
        if (CCommandRouter::CommandIdOf(item) == cmd::FilePrint)
            print = item;
    }
    for (const auto& [text, first] : { std::pair { u"Code Pa&ge"_s, FirstDocumentItem },
             std::pair { u"Defa&ult Code Page"_s, FirstDefaultItem } }) {
        QMenu* popup = model.AddPopup(fileMenu, text);
        AddCodePageItems(model, popup, first);
        // Each pop-up is taken from where it was added and put directly before Print, so the
        // second lands below the first. Without a Print item owned by this menu both stay where
        // they were added.
        if (print && print->parent() == fileMenu) {
            fileMenu->removeAction(popup->menuAction());
            fileMenu->insertAction(print, popup->menuAction());
        }
    }
    if (print && print->parent() == fileMenu)
        fileMenu->insertSeparator(print);
}

bool CCodePageCommands::OnCommand(int id)
{
    if (const int page = CodePageOf(id, FirstDocumentItem)) {
        if (CSourceDoc* document = ActiveSourceDocument())
            document->SetCodePage(page);
        // The id is claimed even with no source document active, so the router asks no further
        // target.
        return true;
    }
    if (const int page = CodePageOf(id, FirstDefaultItem)) {
        DocumentSettings().defaultCodePage = page;
        return true;
    }
    return false;
}

bool CCodePageCommands::OnUpdateCommand(platform::CmdUI& ui)
{
    if (const int page = CodePageOf(ui.Id(), FirstDocumentItem)) {
        const CSourceDoc* document = ActiveSourceDocument();
        ui.Enable(document != nullptr);
        ui.SetCheck(document && document->EffectiveCodePage() == page ? 1 : 0);
        return true;
    }
    if (const int page = CodePageOf(ui.Id(), FirstDefaultItem)) {
        ui.Enable(true);
        ui.SetCheck(DefaultCodePage() == page ? 1 : 0);
        return true;
    }
    return false;
}

bool CCodePageCommands::HasCommandHandler(int id) const
{
    return CodePageOf(id, FirstDocumentItem) != 0 || CodePageOf(id, FirstDefaultItem) != 0;
}
