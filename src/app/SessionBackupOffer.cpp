#include "app/SessionBackupOffer.h"

#include "app/CrashReporter.h"
#include "base/FolderLayout.h"
#include "base/Product.h"
#include "documents/DocManager.h"
#include "documents/Document.h"
#include "documents/DocumentSettings.h"
#include "documents/FileState.h"
#include "documents/SessionBackups.h"
#include "documents/SessionBackupsDialog.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "documents/SwapCopies.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/editor/Editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView CrashNotice
    = u"%1 ended unexpectedly (%2). The log \"%3\" holds a backtrace of where it was.";

} // namespace

void OfferSessionBackups(QWidget* parent, const std::function<void(const QString&)>& log)
{
    const QStringList crashes = TakeCrashReport();
    const QString notice = crashes.isEmpty()
        ? QString()
        : CrashNotice.toString().arg(ProductName.toString(), crashes.join(u"; "_s), GetLogFilePath());
    if (!notice.isEmpty())
        log(notice);
    const CSessionBackups store = CSessionBackups::OfDataFolder();
    CSwapCopies::RemoveEmptySwapFolders(store.Root());
    std::vector<CSessionBackup> pending = store.Pending();
    if (pending.empty()) {
        if (!notice.isEmpty())
            platform::DoMessageBox(notice, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    QStringList names;
    for (const CSessionBackup& backup : pending)
        names << u'"' + backup.name + u'"';
    log(u"Offered %1 cop%2 of unsaved changes from earlier sessions: %3"_s.arg(pending.size())
            .arg(pending.size() == 1 ? u"y"_s : u"ies"_s, names.join(u", "_s)));
    CSessionBackupsDialog dialog(store, std::move(pending), OpenSessionBackup, parent);
    if (!notice.isEmpty())
        dialog.ShowNotice(notice);
    dialog.exec();
}

namespace {

// The copy's text in place of the document's, one Undo step; false when the
// document's editor did not take it (no editor, or editing is off).
bool PutText(CDocument* document, const QString& text)
{
    const platform::DispatchRef<CXEditor> editor
        = EditorObjectOfLiveView(document ? document->FirstView() : nullptr);
    if (!editor)
        return false;
    const int lastLine = std::max(editor->GetLineCount() - 1, 0);
    editor->Replace(platform::Variant(text), platform::Variant(0), platform::Variant(0),
        platform::Variant(lastLine), platform::Variant());
    // The rescued text is folded as the file's own would be on open; the
    // folds go with it when the replacement is undone.
    const CDocumentSettings& settings = DocumentSettings();
    if (auto* source = dynamic_cast<CSourceDoc*>(document);
        source && settings.codeFolding && settings.autoFoldOnOpen)
        RunFoldCodeScriptWithLastEdit(*source, document->FirstView());
    return document->IsModified();
}

// The file a copy was made of: its document's, or for the copy of a text
// that came from such a file and was never saved, the file it names.
QString OriginalFile(const CSessionBackup& backup)
{
    if (!backup.document.isEmpty())
        return backup.document;
    return QDir::isAbsolutePath(backup.name) ? backup.name : QString();
}

// The document's own file opened with the copy's text in place of its own;
// null when the file may not take it (gone, read-only, or opened with
// editing off) or when its editor already holds unsaved text, such as
// another copy of the same file opened before: that text is never replaced.
CSourceDoc* IntoOwnFile(CLanternDocManager& manager, const CSessionBackup& backup, QString text)
{
    if (backup.document.isEmpty() || !IsExistingFile(backup.document) || IsReadOnlyFile(backup.document))
        return nullptr;
    // The file keeps its own say over a break at the end of its last line.
    for (const QStringView lineEnd : { u"\r\n", u"\n", u"\r" }) {
        if (text.endsWith(lineEnd)) {
            text.chop(lineEnd.size());
            break;
        }
    }
    CDocument* document = manager.OpenDocumentFileEx(backup.document);
    if (document && document->IsModified())
        return nullptr;
    return PutText(document, text) ? dynamic_cast<CSourceDoc*>(document) : nullptr;
}

// A new document of the copy's kind with the whole text, its final line
// break too, for the user to save elsewhere; a save starts at the file the
// text came from.
CSourceDoc* IntoNewDocument(CLanternDocManager& manager, const CSessionBackup& backup, const QString& text)
{
    const QString suffix = QFileInfo(backup.name).suffix();
    auto* document
        = dynamic_cast<CSourceDoc*>(manager.OpenDocumentOfType(suffix.isEmpty() ? u".txt"_s : u'.' + suffix));
    if (!document)
        return nullptr;
    document->ProposeSaveFile(OriginalFile(backup));
    return PutText(document, text) ? document : nullptr;
}

} // namespace

CSessionBackupsDialog::Opened OpenSessionBackup(const CSessionBackup& backup)
{
    using Opened = CSessionBackupsDialog::Opened;
    CLanternDocManager* manager = CLanternDocManager::Instance();
    QFile file(backup.copy);
    if (!manager || !file.open(QIODevice::ReadOnly))
        return Opened::No;
    const QString text = platform::TextCodec::Decode(file.readAll()).text;
    CSourceDoc* document = IntoOwnFile(*manager, backup, text);
    if (!document)
        document = IntoNewDocument(*manager, backup, text);
    if (!document)
        return Opened::No;
    // The kept copy may go only once the running session keeps this text.
    return CSwapCopies::KeepNow(*document) ? Opened::Guarded : Opened::Unguarded;
}
