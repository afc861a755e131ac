// The Host's file and folder choosers. The file dialogs remember their
// starting folder per key and run the default-directory event script for a
// confirmed choice; every dialog runs on the user-interface thread while the
// script waits.

#include "base/FileChoosers.h"
#include "base/FileUtilities.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/ScriptArguments.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/values/List.h"
#include "workspace/project/SubPackageDialog.h"

#include <QApplication>
#include <QFileDialog>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// An initial file or folder given as a file object means its path.
QString InitialPath(const Variant& value, const QString& defaultText)
{
    // FileObjectPath is asked first, so a file object counts by its path; only a value it gives no
    // path for goes on to VariantToText with defaultText as the fallback.
    if (std::optional<QString> path = FileObjectPath(value))
        return *path;
    return VariantToText(defaultText, value);
}

Variant FileResult(const QString& path)
{
    // MakeFileObject can come back null, and the script then gets an empty value rather than an
    // object value with nothing in it.
    const DispatchPtr file = MakeFileObject(path);
    return file ? Variant(file) : Variant();
}

// Called only from inside the RunOnUiThread blocks below, since widgets belong to the
// user-interface thread. The owner is null when no window of the application is active, so a
// dialog may have no parent.
QWidget* DialogOwner()
{
    return QApplication::activeWindow();
}

} // namespace

Variant CXHost::ChooseNewFileName(QString title, Variant filterName, Variant pattern)
{
    if (IsInterrupted())
        return {};
    // "2" and "3" are the script's own argument positions, counted from 1 with title first. Both
    // arguments are required here, before any dialog is built.
    const QString name = RequireStringParameter(u"2"_s, filterName, u"Host.chooseNewFileName()"_s);
    const QString filter = RequireStringParameter(u"3"_s, pattern, u"Host.chooseNewFileName()"_s);
    // Written through the captured reference; this works because the script's thread waits until
    // the block has run. It stays empty on cancel.
    QString chosen;
    RunOnUiThread([&] {
        QString folder;
        // The key is fixed, so every script calling this member shares one remembered folder;
        // chooseFile and chooseFiles let the script name its own key.
        GetDialogInitialFolder(filter, folder, u"choose new file name"_s);
        platform::ModalDialog<QFileDialog> dialog(DialogOwner(), title, folder, SingleFilter(name, filter));
        dialog->setObjectName(u"ChooseNewFileName"_s);
        PrepareFileDialog(*dialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The default suffix is what follows the last dot of the pattern, unless a wildcard is in
        // it: "*.txt" gives "txt", "*.htm;*.html" gives "html", while "*.*" and a pattern without
        // a dot set none.
        const qsizetype dot = filter.lastIndexOf(u'.');
        if (dot >= 0 && !filter.mid(dot + 1).contains(u'*'))
            dialog->setDefaultSuffix(filter.mid(dot + 1));
        if (dialog.exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        // The event script runs for a confirmed name only, still on the user-interface thread and
        // before the calling script goes on.
        if (!chosen.isEmpty())
            FireOnDefaultDirectory(chosen);
        PumpMessages(false);
    });
    return chosen.isEmpty() ? Variant() : FileResult(chosen);
}

Variant CXHost::ChooseFile(
    QString title, QString filterName, QString pattern, Variant initial, Variant key, Variant open)
{
    // The main window shows this dialog, so without one there is nobody to answer and the result
    // is empty.
    if (IsInterrupted() || !HasMainFrame())
        return {};
    // With no key given, the key is the same "choose file" that ChooseFiles falls back on. The
    // pattern doubles as the initial path when the script passes none, and open counts as true
    // unless the script says otherwise.
    CChooseFileRequest request { title, filterName, pattern, VariantToBool(open, true),
        InitialPath(initial, pattern), VariantToString(key, u"choose file"_s) };
    // The request lives on this stack frame, which is sound because the send returns only after
    // the main window has handled it. The reply is an object pointer carried as an integer; Adopt
    // takes over its reference, and a zero reply becomes an empty result.
    DispatchPtr file = DispatchPtr::Adopt(reinterpret_cast<Dispatch*>(
        SendMainFrameMessage(WM_IDE_CHOOSE_FILE, 0, reinterpret_cast<LParam>(&request))));
    return file ? Variant(std::move(file)) : Variant();
}

Variant CXHost::ChooseFiles(QString title, QString filterName, QString pattern, Variant initial, Variant key)
{
    if (IsInterrupted())
        return {};
    const QString initialPath = InitialPath(initial, pattern);
    const QString rememberKey = VariantToString(key, u"choose file"_s);
    QStringList chosen;
    RunOnUiThread([&] {
        QString folder;
        // Takes initialPath and rememberKey and fills folder, the place where the dialog opens.
        GetDialogInitialFolder(initialPath, folder, rememberKey);
        platform::ModalDialog<QFileDialog> dialog(
            DialogOwner(), title, folder, SingleFilter(filterName, pattern));
        dialog->setObjectName(u"ChooseFiles"_s);
        PrepareFileDialog(*dialog);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog->selectedFiles();
        // The event script runs once however many files were picked, with the last one of the
        // selection.
        if (!chosen.isEmpty())
            FireOnDefaultDirectory(chosen.constLast());
        PumpMessages(false);
    });
    if (chosen.isEmpty())
        return {};
    // All or nothing: if a single path can't be made into a file object, the list built so far is
    // dropped and the script gets an empty value, not a shorter list.
    DispatchRef<CXList> list(new CXList);
    for (const QString& path : chosen) {
        DispatchPtr file = MakeFileObject(path);
        if (!file)
            return {};
        list->AddTailObject(std::move(file));
    }
    return Variant(DispatchPtr(list));
}

Variant CXHost::ChooseDirectory(QString title, Variant initial, Variant key)
{
    if (IsInterrupted() || !HasMainFrame())
        return {};
    // The last member, result, starts empty and is filled in by the main window while the send is
    // under way. Unlike the file choosers, the key falls back on an empty string.
    CChooseDirectoryRequest request { title, VariantToString(initial, QString()),
        VariantToString(key, QString()), {} };
    // Only a reply of exactly 1 means that result holds a chosen folder; any other reply gives the
    // script an empty value.
    if (SendMainFrameMessage(WM_IDE_CHOOSE_DIRECTORY, 0, reinterpret_cast<LParam>(&request)) != 1)
        return {};
    return Variant(request.result);
}

Variant CXHost::ConfirmFile(
    QString prompt, QString browseTitle, Variant file, Variant pattern, Variant caption)
{
    if (IsInterrupted())
        return {};
    const QString filter = VariantToString(pattern, QString());
    CPathDialogOptions options;
    options.caption = VariantToString(caption, QString());
    if (options.caption.isEmpty())
        options.caption = u"Confirm File"_s;
    options.label = prompt;
    // There is no fallback to VariantToText as in InitialPath: the field starts blank unless
    // FileObjectPath finds a path in the argument.
    options.text = FileObjectPath(file).value_or(QString());
    options.editName = u"1222"_s;
    // The pattern decides what the browse button looks for. Without one it picks a folder; with
    // one, such as "*.css", it picks files, and the pattern also serves as the filter's display
    // name. browseTitle goes to whichever button is used.
    if (filter.isEmpty()) {
        options.folderButtonText = u"..."_s;
        options.folderTitle = browseTitle;
    } else {
        options.filesButtonText = u"..."_s;
        options.filesTitle = browseTitle;
        options.filter = SingleFilter(filter, filter);
    }
    QString text;
    bool accepted = false;
    RunOnUiThread([&] {
        accepted = RunPathDialog(DialogOwner(), options, text);
        PumpMessages(false);
    });
    return accepted ? FileResult(text) : Variant();
}

Variant CXHost::EditDirectoryPath(QString caption, QString secondCaption, QString text)
{
    if (IsInterrupted())
        return {};
    CPathDialogOptions options;
    // secondCaption matters only when caption is empty.
    options.caption = caption.isEmpty() ? secondCaption : caption;
    options.text = text;
    options.editName = u"1021"_s;
    QString edited;
    bool accepted = false;
    RunOnUiThread([&] {
        accepted = RunPathDialog(DialogOwner(), options, edited);
        PumpMessages(false);
    });
    // A confirmed blank path returns an empty string, while a cancelled dialog returns an empty
    // value, so a script can tell the two apart.
    return accepted ? Variant(edited) : Variant();
}

// The result has two shapes: a plain string for one path, or a list of strings when the confirmed
// text holds a semicolon. The second argument is accepted but has no effect.
Variant CXHost::EditDirectoryFilePath(
    QString caption, QString, QString text, Variant filterName, Variant pattern)
{
    if (IsInterrupted())
        return {};
    CPathDialogOptions options;
    options.caption = caption.isEmpty() ? u"Edit Directory/File"_s : caption;
    options.text = text;
    options.editName = u"1107"_s;
    // Both browse buttons are offered here, whereas ConfirmFile sets up one or the other.
    options.folderButtonText = u"Directory..."_s;
    options.folderTitle = u"Locate your directory"_s;
    options.filesButtonText = u"File..."_s;
    options.filter
        = SingleFilter(VariantToString(filterName, QString()), VariantToString(pattern, QString()));
    options.severalFiles = true;
    QString edited;
    bool accepted = false;
    RunOnUiThread([&] {
        accepted = RunPathDialog(DialogOwner(), options, edited);
        PumpMessages(false);
    });
    if (!accepted)
        return {};
    // The semicolon separates paths: "a;b" becomes a list of "a" and "b". Empty pieces are kept,
    // so "a;" gives two entries, the second one blank.
    if (!edited.contains(u';'))
        return Variant(edited);
    DispatchRef<CXList> list(new CXList);
    for (const QString& piece : edited.split(u';'))
        list->AddTailString(piece);
    return Variant(DispatchPtr(list));
}

Variant CXHost::ChooseNewSubpackage()
{
    if (IsInterrupted())
        return {};
    QString folder;
    bool accepted = false;
    RunOnUiThread([&] {
        platform::ModalDialog<CCreateSubPackageDirectoryDialog> dialog(DialogOwner());
        accepted = dialog.Accepted();
        // The path has to be copied out here, because the dialog is destroyed when the block ends.
        if (accepted)
            folder = dialog->SourcePath();
        PumpMessages(false);
    });
    // The order matters: the folder is created on disk only after the dialog was accepted with a
    // path that isn't empty. If creating it fails, the script gets an empty value, as on cancel.
    if (!accepted || folder.isEmpty() || !CreateDirectoryPath(folder))
        return {};
    return FileResult(folder);
}
