#include "base/FileChoosers.h"

#include "base/AliasFileCalls.h"
#include "base/BaseLinks.h"
#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/MessagePumps.h"
#include "base/NamedFolders.h"
#include "platform/ModalDialog.h"
#include "platform/PathHelpers.h"
#include "platform/Sync.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The script to run, when it exists.
std::optional<QString> RunnableScript()
{
    const auto script = platform::PathHelpers::FindProgramFile(DefaultDirectoryScriptPath());
    return script && QFileInfo(*script).isFile() ? script : std::nullopt;
}

// "Text files|*.txt;*.text|All files|*.*||" becomes Qt's "Text files (*.txt *.text);;All files (*.*)".
QString ToQtFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        entries.append(parts[i] + u" ("_s + patterns + u')');
    }
    return entries.join(u";;"_s);
}

// Every column of the detail list as wide as what its rows show (the
// header's title at least), the dates of the last one too.
void FitColumns(QTreeView& list)
{
    for (int column = 0; column < list.header()->count(); ++column)
        list.resizeColumnToContents(column);
}

void FitColumnsToEachFolder(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(u"treeView"_s);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!list || !model)
        return;
    // A folder's names are read on a worker thread and are all listed when
    // the model reports the folder loaded.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, list, [list, model](const QString& folder) {
        if (folder == model->rootPath())
            FitColumns(*list);
    });
    // A folder read before it is shown (the name box's completion reads the
    // folder whose path is typed) is not read again. The list takes the new
    // folder only after the model has announced it.
    QObject::connect(
        model, &QFileSystemModel::rootPathChanged, list,
        [list, model] {
            if (model->rowCount(list->rootIndex()) > 0)
                FitColumns(*list);
        },
        Qt::QueuedConnection);
}

} // namespace

void PrepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FitColumnsToEachFolder(dialog);
}

QString DefaultDirectoryScriptPath()
{
    return GetToolsFolder() + u"/EventHandlers/Directory/onDefaultDirectory.script"_s;
}

bool GetScriptDefaultFolder(QString& result, const QString& key, const QString& path)
{
    const auto onEvent = BaseLinks().defaultFolderEvent;
    if (const auto script = RunnableScript(); script && onEvent) {
        if (const std::optional<QString> answer = onEvent(*script, key, path))
            result = ExpandLeadingFolderAlias(*answer);
    }
    GetFolderPath(result, result);
    return !result.isEmpty();
}

void FireOnDefaultDirectory(const QString& path)
{
    const auto onNotify = BaseLinks().defaultFolderNotify;
    const auto script = RunnableScript();
    if (!script || !onNotify)
        return;
    QString folder = path;
    if (FindFileExtension(folder) < 0)
        RemoveTrailingSlash(folder);
    onNotify(*script, folder);
}

void GetDialogInitialFolder(const QString& path, QString& result, const QString& key)
{
    QString scriptFolder;
    if (!key.isEmpty() && GetScriptDefaultFolder(scriptFolder, key, path)) {
        result = scriptFolder;
        return;
    }
    if (IsExistingFolder(path)) {
        result = ExpandLeadingFolderAlias(path);
        return;
    }
    const QString userFolder = GetCurrentUserDirectory();
    if (!userFolder.isEmpty())
        result = ExpandLeadingFolderAlias(userFolder);
    if (IsUseActiveEditorFolderEnabled()) {
        const auto provider = BaseLinks().activeDocumentPath;
        const QString full = AliasGetFullPathName(provider ? provider() : QString());
        if (!full.isEmpty() && QFileInfo(full).isFile())
            result = platform::PathHelpers::Directory(full);
    }
    // Nothing else named a folder: the dialog starts in the path's own folder.
    QString pathFolder;
    GetFolderPath(ExpandLeadingFolderAlias(path), pathFolder);
    if (result.isEmpty() && IsExistingFolder(pathFolder))
        result = pathFolder;
}

bool PromptForFiles(const QString& caption, const QString& filter, QString& result,
    const QString& initialPath, const QString& key)
{
    QString folder;
    GetDialogInitialFolder(initialPath, folder, key);
    platform::ModalDialog<QFileDialog> dialog(
        QApplication::activeWindow(), caption, folder, ToQtFilter(filter));
    dialog->setObjectName(u"PromptForFiles"_s);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(*dialog);
    QString base;
    QString extension;
    if (SplitFileName(initialPath, base, extension))
        dialog->selectFile(extension.isEmpty() ? base : base + u'.' + extension);
    if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    result = dialog->selectedFiles().constFirst();
    return true;
}

bool BrowseForFolder(QWidget* owner, const QString& caption, QString& result, const QString& initialFolder)
{
    QString folder = initialFolder;
    RemoveTrailingSlash(folder);
    if (folder.startsWith(u'@'))
        folder = ExpandFolderAlias(folder, true);
    platform::ModalDialog<QFileDialog> dialog(owner, caption, folder);
    dialog->setObjectName(u"BrowseForFolder"_s);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    PrepareFileDialog(*dialog);
    if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog->selectedFiles().constFirst();
    if (chosen.isEmpty())
        return false;
    result = chosen;
    return true;
}

bool ChooseDirectory(QWidget* owner, CChooseDirectoryRequest& request)
{
    GetDialogInitialFolder(
        request.initialPath, request.result, request.key.isEmpty() ? u"choose directory"_s : request.key);
    const bool chosen = BrowseForFolder(owner, request.title, request.result, request.result);
    if (chosen)
        FireOnDefaultDirectory(request.result);
    // Lets the windows behind the dialog repaint before the caller goes on.
    PumpMessages(false);
    return chosen;
}
