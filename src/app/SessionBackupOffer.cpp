#include "app/SessionBackupOffer.h"

#include "documents/DocManager.h"
#include "documents/Document.h"
#include "documents/SessionBackups.h"
#include "documents/SessionBackupsDialog.h"
#include "platform/TextCodec.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/Editor.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void OfferSessionBackups(QWidget* parent, const std::function<void(const QString&)>& log)
{
    const CSessionBackups store = CSessionBackups::OfDataFolder();
    std::vector<CSessionBackup> pending = store.Pending();
    if (pending.empty())
        return;
    QStringList names;
    for (const CSessionBackup& backup : pending)
        names << u'"' + backup.name + u'"';
    log(u"Offered %1 cop%2 of unsaved changes from earlier sessions: %3"_s.arg(pending.size())
            .arg(pending.size() == 1 ? u"y"_s : u"ies"_s, names.join(u", "_s)));
    CSessionBackupsDialog dialog(store, std::move(pending), OpenSessionBackup, parent);
    dialog.exec();
}

bool OpenSessionBackup(const CSessionBackup& backup)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    QFile file(backup.copy);
    if (!manager || !file.open(QIODevice::ReadOnly))
        return false;
    QString text = platform::TextCodec::Decode(file.readAll()).text;
    // The document keeps its own say over a break at the end of its last line.
    for (const QStringView lineEnd : { u"\r\n", u"\n", u"\r" }) {
        if (text.endsWith(lineEnd)) {
            text.chop(lineEnd.size());
            break;
        }
    }
    const bool ownFile = !backup.document.isEmpty() && QFileInfo(backup.document).isFile();
    CDocument* document = nullptr;
    if (ownFile) {
        document = manager->OpenDocumentFileEx(backup.document);
    } else {
        const QString suffix = QFileInfo(backup.name).suffix();
        document = manager->OpenDocumentOfType(suffix.isEmpty() ? u".txt"_s : u'.' + suffix);
    }
    const platform::DispatchRef<CXEditor> editor
        = EditorObjectOfLiveView(document ? document->FirstView() : nullptr);
    if (!editor)
        return false;
    const int lastLine = std::max(editor->GetLineCount() - 1, 0);
    editor->Replace(platform::Variant(text), platform::Variant(0), platform::Variant(0),
        platform::Variant(lastLine), platform::Variant());
    return document->IsModified();
}
