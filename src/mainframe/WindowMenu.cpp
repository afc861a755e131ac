/*
 * Builds the window list part of the Window menu, reworks the Help menu, and runs the listed
 * windows' commands. One replaceable callback supplies the open windows. A window's place in the
 * list ties the parts together: the menu gives entry i the id FirstWindowListItem + i, and the
 * command target subtracts that base and looks the place up in a freshly read list. The entries a
 * menu is built from must therefore stand in the source's order.
 */
#include "mainframe/WindowMenu.h"

#include "base/NamedFolders.h"
#include "base/Product.h"
#include "documents/FrameTitles.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Mnemonics = u"123456789BDEFGIJKLMNPQURSTUXYZ";
constexpr int KeptWindowItems = 6;
// The list's ids stop below 30001, the online page's command.
constexpr int MaxListedWindows = 600;

WindowListSource& Source()
{
    static WindowListSource source;
    return source;
}

} // namespace

void SetWindowListSource(WindowListSource source)
{
    Source() = std::move(source);
}

// Empty until a source has been set.
std::vector<CWindowListEntry> CurrentWindowList()
{
    return Source() ? Source()() : std::vector<CWindowListEntry>();
}

QString WindowListName(const CWindowListEntry& entry, int maxLength)
{
    // A modified document's title carries its mark already: the list adds its own.
    const QString title = WithoutModifiedMark(entry.title);
    QString name;
    if (maxLength < 9) {
        name = title;
    } else {
        // The path is shortened to fit; if none is left, the title stands in. The mark is added
        // afterwards and does not count towards maxLength.
        name = entry.path;
        if (!name.isEmpty())
            AbbreviatePath(name, maxLength, true);
        if (name.isEmpty())
            name = title;
    }
    if (name.isEmpty())
        name = u"Untitled"_s;
    if (entry.modified)
        name += u'*';
    return name;
}

// For position 0, a second view titled "R&D.txt" with unsaved changes and a maxLength of 8, the
// label is "&1 R&&D.txt*(2)". Positions past the last mnemonic begin with three spaces instead.
QString WindowListLabel(int position, const CWindowListEntry& entry, int maxLength)
{
    QString label = position < Mnemonics.size() ? u"&"_s + Mnemonics[position] + u' ' : u"   "_s;
    // Doubled, an ampersand of the name shows as itself instead of marking a key.
    label += WindowListName(entry, maxLength).replace(u'&', u"&&"_s);
    if (entry.viewNumber > 1)
        label += u"(%1)"_s.arg(entry.viewNumber);
    return label;
}

void RebuildWindowMenu(CMenuModel& model, QMenu* menu, const std::vector<CWindowListEntry>& entries,
    bool helpTopic, int maxLength)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    // Everything after the first six items is rebuilt. The loop walks a copy of the action list,
    // so removals do not shift its index. Only actions the menu owns are deleted; others are just
    // taken out.
    for (qsizetype i = KeptWindowItems; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        if (items[i]->parent() == menu)
            items[i]->deleteLater();
    }
    if (helpTopic) {
        menu->addSeparator();
        model.AddItem(menu, cmd::HelpTopic, u"&Help Topic"_s);
    }
    model.AddItem(menu, cmd::Windows, u"&Windows..."_s);
    menu->addSeparator();
    for (int i = 0; i < int(std::min<size_t>(entries.size(), MaxListedWindows)); ++i) {
        QAction* item = model.AddItem(menu, cmd::FirstWindowListItem + i,
            WindowListLabel(i, entries[i], maxLength), CMenuModel::KeyText::None);
        // Only the active window's item can be checked, and its state is set here because
        // OnUpdateCommand does nothing for these items.
        item->setCheckable(entries[i].active);
        item->setChecked(entries[i].active);
    }
}

bool ReworkHelpMenu(CMenuModel& model, QMenu* menu, bool hasOnlinePage)
{
    if (!menu)
        return false;
    const auto find = [menu](int id) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (CCommandRouter::CommandIdOf(action) == id)
                return action;
        }
        return nullptr;
    };
    // The HelpEditor item marks a menu not yet reworked. It is removed below, so a second call on
    // the same menu finds none and returns false.
    if (!find(cmd::HelpEditor))
        return false;
    // The old Contents item goes as well, or the one added below would be its double.
    for (const int id : { cmd::HelpEditor, cmd::HelpContents }) {
        if (QAction* action = find(id)) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    model.AddItem(menu, cmd::GettingStarted, u"&Getting Started..."_s);
    model.AddItem(menu, cmd::HelpContents, u"&Contents..."_s);
    if (hasOnlinePage)
        model.AddItem(menu, cmd::OnlinePage, u"&"_s + ProductName.toString() + u" Online..."_s);
    return true;
}

bool CWindowListCommands::OnCommand(int id)
{
    const std::vector<CWindowListEntry> entries = CurrentWindowList();
    // Widened before the subtraction, so that no id can overflow it; ids below the base come out
    // negative and are refused.
    const qsizetype index = qsizetype(id) - cmd::FirstWindowListItem;
    if (index < 0 || index >= MaxListedWindows || index >= qsizetype(entries.size()))
        return false;
    // The local list keeps the callback alive while it runs, even if activating changes the
    // source's windows. An entry without a callback still counts as handled.
    if (entries[size_t(index)].activate)
        entries[size_t(index)].activate();
    return true;
}

bool CWindowListCommands::OnUpdateCommand(platform::CmdUI&)
{
    return false;
}

// Accepts the same range as OnCommand, against the list as it is now.
bool CWindowListCommands::HasCommandHandler(int id) const
{
    const qsizetype index = qsizetype(id) - cmd::FirstWindowListItem;
    return index >= 0 && index < MaxListedWindows && index < qsizetype(CurrentWindowList().size());
}
