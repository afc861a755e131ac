#include "mainframe/BarLayout.h"

#include "base/FolderLayout.h"
#include "base/ScriptArguments.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/MapFile.h"
#include "scripting/objects/MapFileStore.h"
#include "scripting/objects/ValueTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int FirstNamedBarId = 59425;
constexpr QStringView NextIdKey = u"NextChildWindowID";
// Positions are kept this far inside the screen's right and bottom edges.
constexpr int ClipMargin = 32;

QPoint Clip(QPoint point, QSize screen)
{
    if (screen.isEmpty())
        return point;
    // Placements saved on a larger or another screen come back within reach.
    return { std::clamp(point.x(), -1, std::max(screen.width() - ClipMargin, 0)),
        std::clamp(point.y(), -1, std::max(screen.height() - ClipMargin, 0)) };
}

QPoint Scale(QPoint point, const CDockState& state)
{
    if (!state.Scaling() || point == QPoint(-1, -1))
        return point;
    return { int(qint64(point.x()) * state.currentScreen.width() / state.storedScreen.width()),
        int(qint64(point.y()) * state.currentScreen.height() / state.storedScreen.height()) };
}

// One past the largest bar id the map holds.
int NextUnusedBarId(const CXMapFile& map)
{
    qint64 next = FirstNamedBarId;
    for (const CValueTable::Entry& entry : map.Table().Snapshot()) {
        if (entry.key != NextIdKey)
            next = std::max(next, qint64(VariantToInt(entry.value, 0)) + 1);
    }
    return int(std::min<qint64>(next, std::numeric_limits<int>::max()));
}

QString BarSection(const QString& name, int n)
{
    return u"%1-Bar%2"_s.arg(name).arg(n);
}

CBarRecord LoadBarInfo(const CBarStateStore& store, const QString& section)
{
    CBarRecord record;
    record.barId = store.ReadInt(section, u"BarID"_s, 0);
    record.name = store.ReadText(section, u"BarName"_s);
    record.scale = store.ReadInt(section, u"ScaleBar"_s, 0) != 0;
    record.visible = store.ReadInt(section, u"Visible"_s, 1) != 0;
    record.horizontal = store.ReadInt(section, u"Horz"_s, 1) != 0;
    record.floating = store.ReadInt(section, u"Floating"_s, 0) != 0;
    if (record.floating) {
        record.floatWidth = store.ReadInt(section, u"MRUFloatWidth"_s, 0);
        record.floatHeight = store.ReadInt(section, u"MRUFloatHeight"_s, 0);
    }
    record.position = { store.ReadInt(section, u"XPos"_s, -1), store.ReadInt(section, u"YPos"_s, -1) };
    record.mruWidth = store.ReadInt(section, u"MRUWidth"_s, CBarRecord::DefaultWidth);
    record.docking = store.ReadInt(section, u"Docking"_s, 0) != 0;
    if (record.docking) {
        record.mruDockId = store.ReadInt(section, u"MRUDockID"_s, 0);
        record.mruDockRect = QRect(QPoint(store.ReadInt(section, u"MRUDockLeftPos"_s, 0),
                                       store.ReadInt(section, u"MRUDockTopPos"_s, 0)),
            QPoint(store.ReadInt(section, u"MRUDockRightPos"_s, 0),
                store.ReadInt(section, u"MRUDockBottomPos"_s, 0)));
        record.mruFloatStyle = store.ReadInt(section, u"MRUFloatStyle"_s, 0);
        record.mruFloatPosition
            = { store.ReadInt(section, u"MRUFloatXPos"_s, 0), store.ReadInt(section, u"MRUFloatYPos"_s, 0) };
    }
    const int count = store.ReadInt(section, u"Bars"_s, 0);
    // A count that no file could hold is damage: the record keeps no list.
    for (int i = 0; i < count && i < 4096; ++i)
        record.containedBars.push_back(store.ReadInt(section, u"Bar#%1"_s.arg(i), 0));
    return record;
}

void SaveBarInfo(CBarStateStore& store, const QString& section, const CBarRecord& record)
{
    store.WriteInt(section, u"BarID"_s, record.barId);
    store.WriteText(section, u"BarName"_s, record.name);
    store.WriteInt(section, u"ScaleBar"_s, record.scale ? 1 : 0);
    store.WriteInt(section, u"Visible"_s, record.visible ? 1 : 0);
    store.WriteInt(section, u"Horz"_s, record.horizontal ? 1 : 0);
    store.WriteInt(section, u"Floating"_s, record.floating ? 1 : 0);
    store.WriteInt(section, u"MRUFloatWidth"_s, record.floatWidth);
    store.WriteInt(section, u"MRUFloatHeight"_s, record.floatHeight);
    if (record.position.x() != -1)
        store.WriteInt(section, u"XPos"_s, record.position.x());
    if (record.position.y() != -1)
        store.WriteInt(section, u"YPos"_s, record.position.y());
    if (record.mruWidth != CBarRecord::DefaultWidth)
        store.WriteInt(section, u"MRUWidth"_s, record.mruWidth);
    store.WriteInt(section, u"Docking"_s, record.docking ? 1 : 0);
    store.WriteInt(section, u"MRUDockID"_s, record.mruDockId);
    store.WriteInt(section, u"MRUDockLeftPos"_s, record.mruDockRect.left());
    store.WriteInt(section, u"MRUDockTopPos"_s, record.mruDockRect.top());
    store.WriteInt(section, u"MRUDockRightPos"_s, record.mruDockRect.right());
    store.WriteInt(section, u"MRUDockBottomPos"_s, record.mruDockRect.bottom());
    store.WriteInt(section, u"MRUFloatStyle"_s, record.mruFloatStyle);
    store.WriteInt(section, u"MRUFloatXPos"_s, record.mruFloatPosition.x());
    store.WriteInt(section, u"MRUFloatYPos"_s, record.mruFloatPosition.y());
    if (record.containedBars.size() > 1) {
        store.WriteInt(section, u"Bars"_s, int(record.containedBars.size()));
        for (size_t i = 0; i < record.containedBars.size(); ++i)
            store.WriteInt(section, u"Bar#%1"_s.arg(i), record.containedBars[i]);
    }
}

} // namespace

int GetControlBarId(const QString& name, std::map<QString, int>& sessionIds)
{
    // Without a data folder there is nowhere to keep the ids.
    const platform::DispatchRef<CXMapFile> map
        = GetDataFolder().isEmpty() ? nullptr : GetMapFile(false, u"RestoreState.map"_s, true);
    if (!map) {
        if (const auto it = sessionIds.find(name); it != sessionIds.end())
            return it->second;
        const int id = FirstNamedBarId + int(sessionIds.size());
        sessionIds[name] = id;
        return id;
    }
    platform::Variant value;
    if (map->LookupValue(name, value)) {
        if (const int id = VariantToInt(value, 0); id >= FirstNamedBarId)
            return id;
        // A value that is no bar id is damage: the name takes a new id.
    }
    int id = FirstNamedBarId;
    if (map->LookupValue(NextIdKey.toString(), value))
        id = std::max(VariantToInt(value, 0), FirstNamedBarId);
    // A next id that was lost or written over must not hand out an id that a
    // bar already holds: two bars with one id would take each other's places.
    id = std::max(id, NextUnusedBarId(*map));
    map->SetValue(name, platform::Variant(qint32(id)));
    map->SetValue(NextIdKey.toString(), platform::Variant(qint32(id + 1)));
    return id;
}

bool CBarStateStore::Open(const QString& name)
{
    const QString data = GetDataFolder();
    if (data.isEmpty())
        return false;
    // A map of the bare name (from an older run) takes the ".map" name.
    if (GetMapFile(false, name, false)) {
        const QString bare = data + u'/' + name;
        if (QFileInfo(bare).isFile() && !QFileInfo::exists(bare + u".map"_s))
            QFile::rename(bare, bare + u".map"_s);
    }
    const QString mapName = name + u".map"_s;
    m_map = GetMapFile(false, mapName, false);
    if (!m_map) {
        const QString ini = data + u'/' + name + u".ini"_s;
        if (QFileInfo(ini).isFile()) {
            m_legacyIni = ini;
            m_ini.SetPath(ini);
            m_ini.Load();
        }
        m_map = GetMapFile(false, mapName, true);
    }
    return bool(m_map);
}

QString CBarStateStore::Key(const QString& section, const QString& entry)
{
    return u'[' + section + u']' + entry;
}

int CBarStateStore::ReadInt(const QString& section, const QString& entry, int defaultValue) const
{
    if (!m_legacyIni.isEmpty())
        return m_ini.GetInt(section, entry, defaultValue);
    platform::Variant value;
    return m_map && m_map->LookupValue(Key(section, entry), value) ? VariantToInt(value, defaultValue)
                                                                   : defaultValue;
}

QString CBarStateStore::ReadText(
    const QString& section, const QString& entry, const QString& defaultValue) const
{
    if (!m_legacyIni.isEmpty())
        return m_ini.GetString(section, entry, defaultValue);
    platform::Variant value;
    return m_map && m_map->LookupValue(Key(section, entry), value) ? VariantToString(value, defaultValue)
                                                                   : defaultValue;
}

void CBarStateStore::WriteInt(const QString& section, const QString& entry, int value)
{
    if (m_map && !entry.isEmpty())
        m_map->SetValue(Key(section, entry), platform::Variant(qint32(value)));
}

void CBarStateStore::WriteText(const QString& section, const QString& entry, const QString& value)
{
    if (m_map && !entry.isEmpty())
        m_map->SetValue(Key(section, entry), platform::Variant(value));
}

void CBarStateStore::RemoveAll()
{
    if (m_map)
        m_map->RemoveAll();
}

void CBarStateStore::DropLegacyIni()
{
    if (m_legacyIni.isEmpty())
        return;
    QFile::remove(m_legacyIni);
    m_legacyIni.clear();
}

const CBarRecord* CDockState::FindBarInfoByName(const QString& name) const
{
    for (const CBarRecord& record : bars) {
        if (record.name == name && record.containedBars.empty())
            return &record;
    }
    return nullptr;
}

CDockState LoadDockState(const CBarStateStore& store, const QString& name, QSize currentScreen)
{
    CDockState state;
    const QString summary = name + u"-Summary"_s;
    const int count = store.ReadInt(summary, u"Bars"_s, 0);
    state.storedScreen
        = QSize(store.ReadInt(summary, u"ScreenCX"_s, 0), store.ReadInt(summary, u"ScreenCY"_s, 0));
    state.currentScreen = currentScreen;
    for (int n = 0; n < count && n < 4096; ++n)
        state.bars.push_back(LoadBarInfo(store, BarSection(name, n)));
    for (CBarRecord& record : state.bars) {
        if (!record.scale) {
            record.position = Clip(record.position, currentScreen);
            continue;
        }
        if (record.name.contains(u"Workspace Panel"_s) && record.mruDockRect.width() < 50)
            record.mruDockRect.setWidth(50);
        record.position = Clip(Scale(record.position, state), currentScreen);
        record.mruFloatPosition = Clip(Scale(record.mruFloatPosition, state), currentScreen);
        const QPoint corner = Clip(Scale(record.mruDockRect.topLeft(), state), currentScreen);
        record.mruDockRect.moveTopLeft(corner);
    }
    return state;
}

void SaveDockState(CBarStateStore& store, const QString& name, const CDockState& state)
{
    int n = 0;
    for (const CBarRecord& record : state.bars) {
        // A bar where the window put it, visible and alone, says nothing.
        const bool defaultPlace = record.dockBar && record.visible && !record.floating
            && record.position == QPoint(-1, -1) && record.containedBars.size() <= 1;
        if (defaultPlace)
            continue;
        SaveBarInfo(store, BarSection(name, n++), record);
    }
    const QString summary = name + u"-Summary"_s;
    store.WriteInt(summary, u"Bars"_s, n);
    store.WriteInt(summary, u"ScreenCX"_s, state.currentScreen.width());
    store.WriteInt(summary, u"ScreenCY"_s, state.currentScreen.height());
}
