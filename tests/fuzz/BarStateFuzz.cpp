// The bar layout's files: the first byte says which, the rest is the file.
//   1: a dock state as the older "Tavelin Prime ToolBarStates.ini" holds it
//      (sections "Fuzz-Summary", "Fuzz-Bar0" ...): every record read lies on
//      the screen, with no negative size.
//   2: "RestoreState.map", the named bars' ids: bars asked for get ids of
//      their own in the control-bar range, the same each time they ask.
// Both files live in a scratch data folder for the one input.

#include "FuzzTarget.h"
#include "base/FolderLayout.h"
#include "mainframe/BarLayout.h"
#include "scripting/objects/ScriptObjects.h"
#include "stores/MapFileStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <set>

namespace {

// A data folder of the input's own while it runs.
class ScratchDataFolder {
public:
    ScratchDataFolder()
        : m_previous(CFolderLayout::Current())
    {
        FreeMapFileStore();
        CFolderLayout layout = m_previous;
        layout.data = m_dir.path();
        CFolderLayout::Publish(layout);
    }
    ~ScratchDataFolder()
    {
        FreeMapFileStore();
        CFolderLayout::Publish(m_previous);
    }
    bool Write(const QString& name, QByteArrayView bytes) const
    {
        QFile file(m_dir.filePath(name));
        return m_dir.isValid() && file.open(QIODevice::WriteOnly)
            && file.write(bytes.data(), bytes.size()) == bytes.size();
    }

private:
    QTemporaryDir m_dir;
    CFolderLayout m_previous;
};

void CheckDockState()
{
    CBarStateStore store;
    if (!store.Open(QStringLiteral("Tavelin Prime ToolBarStates")))
        return;
    const QRect screen(-1, -1, 1026, 770);
    for (const CBarRecord& record : LoadDockState(store, QStringLiteral("Fuzz"), QSize(1024, 768)).bars) {
        FuzzCheck(screen.contains(record.position), "a bar's place is off the screen");
        FuzzCheck(screen.contains(record.mruDockRect.topLeft()), "a bar's docked place is off the screen");
        FuzzCheck(record.mruDockRect.width() >= 0 && record.mruDockRect.height() >= 0,
            "a bar's docked rectangle has a negative size");
        FuzzCheck(record.floatWidth >= 0 && record.floatHeight >= 0, "a floating bar has a negative size");
    }
}

void CheckBarIds()
{
    std::map<QString, int> session;
    std::set<int> ids;
    for (const char* name : { "Output Panel", "Workspace Panel", "Fuzz Panel", "Other Panel" }) {
        const int id = GetControlBarId(QString::fromLatin1(name), session);
        FuzzCheck(id >= 59425, "a bar id below the control-bar range");
        FuzzCheck(ids.insert(id).second, "two bars got one id");
        FuzzCheck(GetControlBarId(QString::fromLatin1(name), session) == id, "a bar's id changed");
    }
}

} // namespace

TAVELIN_FUZZ_TARGET(bar_state)
{
    if (size == 0)
        return;
    RegisterScriptValueClasses();
    const QByteArrayView file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const ScratchDataFolder folder;
    if (data[0] == 1 && folder.Write(QStringLiteral("Tavelin Prime ToolBarStates.ini"), file))
        CheckDockState();
    else if (data[0] == 2 && folder.Write(QStringLiteral("RestoreState.map"), file))
        CheckBarIds();
}
