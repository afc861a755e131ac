/*
 * Shows local folders as tree roots and acts on the files in them. Each way of adding a root
 * checks that the folder exists, puts together a dotted list of extensions and hands a builder to
 * the base view; the builder then lists files, asking back on the user-interface thread for script
 * labels. One table of extensions yields both the label and the picture index, and that index also
 * decides the icon and whether a hot key is looked up. Opening, selecting and the context menu
 * work on the path held in an item's record.
 */
#include "workspace/panel/FolderTreeView.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "workspace/panel/ToolFileActions.h"
#include "workspace/tree/FileLabelAndImage.h"
#include "workspace/tree/FolderTreeBuilder.h"

#include <QFileInfo>
#include <QMenu>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A folder tab's builder: files sort before folders, take the tab's labels,
// and show when the tab's extensions or an editor kind take them.
class CFolderTabBuilder final : public CFolderTreeBuilder {
public:
    CFolderTabBuilder(ITreeTarget& tree, QString templateExtensions)
        : CFolderTreeBuilder(tree, nullptr, true)
        , m_templateExtensions(std::move(templateExtensions))
    {
    }

protected:
    // The tab's filter is asked first; the template extensions only widen what it lets through.
    bool AcceptFile(const QString& path) const override
    {
        if (AcceptFileByFilter(path, FileFilter()))
            return true;
        const QString name = PathHelpers::FileName(path);
        const qsizetype dot = FindNameExtension(name);
        // The count includes the dot, so an extension may have at most 62 characters after it.
        if (dot < 0 || name.size() - dot > 63)
            return false;
        // The closing dot makes the match whole: "a.C" looks for ".c.", which ".cpp." does not
        // contain.
        return m_templateExtensions.contains(name.mid(dot).toLower() + u'.');
    }
    // Only scripts have hot keys; their labels are asked on the
    // user-interface thread, where the main window's commands live.
    QString FileLabel(const QString& path) const override
    {
        QString label;
        const int image = CFolderTreeView::FileLabel(path, label);
        // Other kinds are answered here without a trip to the user-interface thread for each file.
        if (image != ScriptFileImage && image != DebugScriptImage)
            return label;
        return OnTree<QString>([&](ITreeTarget&) { return CFolderTreeView::DisplayLabel(path); });
    }

private:
    // Held by value, so the builder does not depend on the view's string. The last extension needs
    // a dot after it to be found.
    QString m_templateExtensions;
};

bool IsExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

const QString ScriptSelectedScript = u"\\EventHandlers\\Updates\\onScriptSelected.script"_s;

} // namespace

CFolderTreeView::CFolderTreeView(QString tabName, QWidget* parent)
    : CProjectView(std::move(tabName), parent)
{
    // Tied to the selection model present now, which the base constructor must have set up; a
    // later setModel would bring another one that this connection does not follow.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { OnCurrentChanged(current); });
}

int CFolderTreeView::FileLabel(const QString& path, QString& label)
{
    struct Kind {
        QStringView extensions; // each followed by '.'
        int image;
        bool keepExtension;
    };
    // The first row that contains the extension wins. Row 4 shares its index with unknown files,
    // but drops the extension while those keep theirs.
    static constexpr Kind Kinds[] = {
        { u".script.", 3, false },
        { u".dscript.", 19, false },
        { u".txt.insert.", 2, false },
        { u".info.data.", 4, false },
        { u".htm.html.", 5, false },
        { u".url.", 6, false },
        { u".bmp.gif.", 7, true },
        { u".pdoc.", 8, false },
    };
    label = PathHelpers::FileName(path);
    const qsizetype dot = FindFileExtension(label);
    if (dot < 0)
        return 4;
    // "Run.SCRIPT" becomes ".script.", found in the first row, so the label is "Run" and the index
    // 3.
    const QString extension = label.mid(dot).toLower() + u'.';
    for (const Kind& kind : Kinds) {
        if (kind.extensions.contains(extension)) {
            if (!kind.keepExtension)
                label.truncate(dot);
            return kind.image;
        }
    }
    return 4;
}

QString CFolderTreeView::DisplayLabel(const QString& path)
{
    QString label;
    const int image = FileLabel(path, label);
    if (image == ScriptFileImage || image == DebugScriptImage)
        if (const QString key = ScriptHotKeyText(path); !key.isEmpty())
            label += u" - "_s + key;
    return label;
}

// The tab is marked loaded before the folder is checked, so a missing folder gives false with the
// name and text already passed on.
bool CFolderTreeView::Load(const QString& name, const QString& text, const QString& folder, int interval)
{
    if (!MarkLoaded(name, text) || !IsExistingFolder(folder))
        return false;
    // FolderExtensions has no closing dot, so the text must be empty or begin with one: ".c" ends
    // the list as ".gif.c.", while "c" would give ".gifc." and lose both.
    AddFolder(name, folder, FolderExtensions.toString() + text + u'.', interval);
    return true;
}

bool CFolderTreeView::LoadTools()
{
    const QString folder = GetToolsFolder();
    if (!MarkLoaded(u"Tools"_s, QString()) || !IsExistingFolder(folder))
        return false;
    // This list already ends with a dot, so nothing is appended.
    AddFolder(u"Tools"_s, folder, ToolsExtensions.toString(), 0);
    return true;
}

void CFolderTreeView::AddFolderRoot(const QString& path)
{
    if (!IsExistingFolder(path))
        return;
    // A path that yields no usable name still gets a visible root label.
    QString label;
    if (!GetFileBaseName(path, label) || label.isEmpty())
        label = u"Untitled"_s;
    AddFolder(label, path, TabText(), 0);
}

void CFolderTreeView::AddFolder(
    const QString& label, const QString& folder, const QString& filter, int interval)
{
    auto builder = std::make_unique<CFolderTabBuilder>(*this, TemplateExtensions());
    // The interval is set before AddRoot, since the move leaves this pointer empty.
    builder->SetInterval(interval);
    AddRoot(std::move(builder), FolderRecord(label, folder), nullptr, true, filter);
}

void CFolderTreeView::ShowPlaceholder()
{
    SetPlaceholder(TabName() == u"Tools"_s ? u"Tools folder not found"_s : u"Folder not found"_s);
}

QIcon CFolderTreeView::ItemIcon(const CTreeItemRecord& record) const
{
    if (record.isFolder)
        return style()->standardIcon(QStyle::SP_DirIcon);
    // The label is only filled because FileLabel needs somewhere to write it; the index alone
    // picks the icon. Theme icons fall back to the style's file icon where the theme lacks them.
    QString label;
    switch (FileLabel(record.path, label)) {
    case 3:
    case 19:
        return QIcon::fromTheme(u"text-x-script"_s, style()->standardIcon(QStyle::SP_FileIcon));
    case 5:
    case 6:
        return QIcon::fromTheme(u"text-html"_s, style()->standardIcon(QStyle::SP_FileIcon));
    case 7:
        return QIcon::fromTheme(u"image-x-generic"_s, style()->standardIcon(QStyle::SP_FileIcon));
    default:
        return style()->standardIcon(QStyle::SP_FileIcon);
    }
}

void CFolderTreeView::OpenItem(const QModelIndex& index)
{
    const auto record = RecordOf(index);
    // Folders and items without a record keep the base view's behaviour.
    if (!record || record->isFolder) {
        CProjectView::OpenItem(index);
        return;
    }
    // A file is run only while it is the current item; for another index nothing happens.
    if (index == currentIndex())
        RunToolFile(record->path);
}

void CFolderTreeView::OnCurrentChanged(const QModelIndex& index)
{
    const auto record = RecordOf(index);
    // A record can outlast its file until the builder lists the folder again, so the disk is asked
    // before the script is told.
    if (record && !record->isFolder && QFileInfo::exists(record->path))
        RunScriptFileWithArg(ScriptSelectedScript, Variant(record->path));
}

void CFolderTreeView::FillContextMenu(QMenu& menu, const QModelIndex& index)
{
    const auto record = RecordOf(index);
    // The builder may remove the item while the menu is open: the path stays.
    const QString path = record ? record->path : QString();
    const QString extension = ToolFileExtension(path);
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    const bool script = extension == u".script"_s;
    const bool runnable = script || extension == u".dscript"_s;
    // The number is kept as the action's object name, by which it can be found. The actions fire
    // after this method has returned, so they capture the path by value rather than by reference.
    const auto add = [&](const QString& text, int id, bool enabled, auto action) {
        QAction* added = menu.addAction(text);
        connect(added, &QAction::triggered, this, action);
        added->setObjectName(QString::number(id));
        added->setEnabled(enabled);
    };
    add(u"Open"_s, 40163, exists && QFileInfo(path).isFile(), [path] { OpenDocumentFile(path); });
    menu.addSeparator();
    add(u"Insert"_s, 40164, extension == u".txt"_s, [path] { InsertFileIntoEditor(path); });
    add(u"Run"_s, 40165, exists && runnable, [path] { RunScriptOrDialog(path); });
    add(u"Run Batch"_s, 40178, script, [path] { RunScriptBatch(path); });
    menu.addSeparator();
    // The handle is taken now because the index may no longer fit once the builder has changed the
    // tree.
    const TreeItemHandle handle = ItemHandle(index);
    add(u"Hotkey..."_s, 40174, runnable, [this, handle, path] {
        // The label is worked out again after the choice so that it shows the new key; if the call
        // answers false the item stays as it was.
        if (ChooseScriptHotKey(path, DisplayLabel(path), this))
            SetLabel(handle, DisplayLabel(path));
    });
}
