/*
 * Saves and restores where control bars stand, and gives named bars ids that last between
 * sessions. A CBarStateStore has to be opened before use; it keeps its values in a map file, but
 * reads from an older ini file when Open found one and no map. LoadDockState reads a summary with
 * the bar count and the screen size, then one section per bar, and fits the places to the current
 * screen. SaveDockState writes the same sections and skips bars in their default place. The ids
 * come from a separate map that GetControlBarId shares between the names and a counter.
 */
#include "mainframe/BarLayout.h"

#include "base/FolderLayout.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/automation/Variant.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The lowest id handed out; a stored number below it is not accepted as a bar's id.
constexpr int FirstNamedBarId = 59425;
// The counter lies in the same map as the bar names, so code that walks the map must leave this
// key out.
constexpr QStringView NextIdKey = u"NextChildWindowID";
// Positions are kept this far inside the screen's right and bottom edges.
constexpr int ClipMargin = 32;

// Stored coordinates and sizes beyond any screen are damage: kept within
// reach, so that no sum of them overflows.
constexpr int MaxCoordinate = 1 << 20;

int Coordinate(int value)
{
    return std::clamp(value, -MaxCoordinate, MaxCoordinate);
}

// A negative width or height becomes 0.
int Extent(int value)
{
    return std::clamp(value, 0, MaxCoordinate);
}

// The lower bound is -1 and not 0, so that (-1, -1), the mark of a bar without a place of its own,
// survives. On a screen 1280 wide, x = 1900 becomes 1248. The inner max keeps the upper bound from
// falling below the lower one on a screen narrower than the margin, which std::clamp does not
// allow.
QPoint Clip(QPoint point, QSize screen)
{
    if (screen.isEmpty())
        return point;
    // Placements saved on a larger or another screen come back within reach.
    return { std::clamp(point.x(), -1, std::max(screen.width() - ClipMargin, 0)),
        std::clamp(point.y(), -1, std::max(screen.height() - ClipMargin, 0)) };
}

// Converts a point by the ratio of the two screens: x = 512 saved at a width of 1024 becomes 1024
// at 2048. The stored sizes are divisors, so Scaling() must answer false when either is 0.
QPoint Scale(QPoint point, const CDockState& state)
{
    if (!state.Scaling() || point == QPoint(-1, -1))
        return point;
    const auto scaled = [](int value, int now, int stored) {
        // The product needs 64 bits: 1048576 times 2560 is already beyond int.
        return int(std::clamp<qint64>(qint64(value) * now / stored, -MaxCoordinate, MaxCoordinate));
    };
    return { scaled(point.x(), state.currentScreen.width(), state.storedScreen.width()),
        scaled(point.y(), state.currentScreen.height(), state.storedScreen.height()) };
}

// The ids the map's names hold.
std::set<int> UsedBarIds(const CMapFile& map)
{
    std::set<int> used;
    for (const CValueTable::Entry& entry : map.Table().Snapshot()) {
        // The counter's value is held by no bar; counted as used, it would make the next free id
        // look taken. Values that are not numbers count as 0, below the ids in use.
        if (entry.key != NextIdKey)
            used.insert(VariantToInt(entry.value, 0));
    }
    return used;
}

// A bar id no name holds: the wanted one when it is free, else one past the
// largest held, else (the largest id is taken) the first gap.
int FreeBarId(int wanted, const std::set<int>& used)
{
    wanted = std::max(wanted, FirstNamedBarId);
    // A wanted id below the largest one held is passed over even if it is free: with 59425 and
    // 59430 held, 59427 turns into 59431.
    if (!used.empty() && *used.rbegin() >= wanted)
        wanted = *used.rbegin() == std::numeric_limits<int>::max() ? FirstNamedBarId : *used.rbegin() + 1;
    // Takes steps only after the restart from FirstNamedBarId; otherwise the wanted id already
    // lies above those held.
    while (used.contains(wanted))
        ++wanted;
    return wanted;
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
    // The float size is written for every bar but read back only for a floating one.
    if (record.floating) {
        record.floatWidth = Extent(store.ReadInt(section, u"MRUFloatWidth"_s, 0));
        record.floatHeight = Extent(store.ReadInt(section, u"MRUFloatHeight"_s, 0));
    }
    // The defaults here and for MRUWidth must match the values that SaveBarInfo leaves out, or a
    // bar without a place would come back with one.
    record.position = { Coordinate(store.ReadInt(section, u"XPos"_s, -1)),
        Coordinate(store.ReadInt(section, u"YPos"_s, -1)) };
    record.mruWidth = store.ReadInt(section, u"MRUWidth"_s, CBarRecord::DefaultWidth);
    record.docking = store.ReadInt(section, u"Docking"_s, 0) != 0;
    if (record.docking) {
        record.mruDockId = store.ReadInt(section, u"MRUDockID"_s, 0);
        const QPoint topLeft(Coordinate(store.ReadInt(section, u"MRUDockLeftPos"_s, 0)),
            Coordinate(store.ReadInt(section, u"MRUDockTopPos"_s, 0)));
        // An inverted rectangle is an empty one at its corner.
        const QPoint bottomRight(
            std::max(Coordinate(store.ReadInt(section, u"MRUDockRightPos"_s, 0)), topLeft.x() - 1),
            std::max(Coordinate(store.ReadInt(section, u"MRUDockBottomPos"_s, 0)), topLeft.y() - 1));
        // QRect counts its right and bottom edges as inside, so left 100 with a stored right of 40
        // is raised to 99, which gives a width of 0.
        record.mruDockRect = QRect(topLeft, bottomRight);
        record.mruFloatStyle = store.ReadInt(section, u"MRUFloatStyle"_s, 0);
        record.mruFloatPosition = { Coordinate(store.ReadInt(section, u"MRUFloatXPos"_s, 0)),
            Coordinate(store.ReadInt(section, u"MRUFloatYPos"_s, 0)) };
    }
    // A missing or negative count leaves the list empty, the state that FindBarInfoByName asks
    // for.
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
    // Skipping an entry does not erase one that was saved earlier in the same section; the map has
    // to be emptied with RemoveAll for that.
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
    // A list of one is not written and so comes back empty, in line with SaveDockState, which
    // treats such a bar as standing alone.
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
    const std::shared_ptr<CMapFile> map
        = GetDataFolder().isEmpty() ? nullptr : GetMapFile(false, u"RestoreState.map"_s, true);
    if (!map) {
        if (const auto it = sessionIds.find(name); it != sessionIds.end())
            return it->second;
        // Unique as long as names are only added to the session's ids: after two names the third
        // gets 59427.
        const int id = FirstNamedBarId + int(sessionIds.size());
        sessionIds[name] = id;
        return id;
    }
    if (const std::optional<platform::Variant> value = map->Lookup(name)) {
        if (const int id = VariantToInt(*value, 0); id >= FirstNamedBarId)
            return id;
        // A value that is no bar id is damage: the name takes a new id.
    }
    int wanted = FirstNamedBarId;
    if (const std::optional<platform::Variant> next = map->Lookup(NextIdKey.toString()))
        wanted = VariantToInt(*next, 0);
    // A next id that was lost, written over or ran to the end of the numbers
    // must not hand out an id that a bar already holds: two bars with one id
    // would take each other's places.
    const int id = FreeBarId(wanted, UsedBarIds(*map));
    map->SetValue(name, platform::Variant(qint32(id)));
    // After the largest int the counter starts over instead of overflowing, and FreeBarId then
    // looks for a gap.
    map->SetValue(NextIdKey.toString(),
        platform::Variant(qint32(id == std::numeric_limits<int>::max() ? FirstNamedBarId : id + 1)));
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
        // The rename happens only while no ".map" file exists, so that a newer state is not
        // replaced by an older one.
        if (QFileInfo(bare).isFile() && !QFileInfo::exists(bare + u".map"_s))
            QFile::rename(bare, bare + u".map"_s);
    }
    const QString mapName = name + u".map"_s;
    m_map = GetMapFile(false, mapName, false);
    // The ini file is consulted only when there is no map yet. Once one exists, later runs read
    // the map and ignore the ini.
    if (!m_map) {
        const QString ini = data + u'/' + name + u".ini"_s;
        if (QFileInfo(ini).isFile()) {
            // From here on reads are answered by the ini while writes go to the new map, so a
            // value just written is not read back until DropLegacyIni is called.
            m_legacyIni = ini;
            m_ini.SetPath(ini);
            m_ini.Load();
        }
        m_map = GetMapFile(false, mapName, true);
    }
    return bool(m_map);
}

// Section "Main-Bar0" and entry "XPos" give "[Main-Bar0]XPos", which keeps equal entries of
// different bars apart in the flat map.
QString CBarStateStore::Key(const QString& section, const QString& entry)
{
    return u'[' + section + u']' + entry;
}

int CBarStateStore::ReadInt(const QString& section, const QString& entry, int defaultValue) const
{
    if (!m_legacyIni.isEmpty())
        return m_ini.GetInt(section, entry, defaultValue);
    // A store without a map answers with the defaults.
    const std::optional<platform::Variant> value = m_map ? m_map->Lookup(Key(section, entry)) : std::nullopt;
    return value ? VariantToInt(*value, defaultValue) : defaultValue;
}

QString CBarStateStore::ReadText(
    const QString& section, const QString& entry, const QString& defaultValue) const
{
    if (!m_legacyIni.isEmpty())
        return m_ini.GetString(section, entry, defaultValue);
    const std::optional<platform::Variant> value = m_map ? m_map->Lookup(Key(section, entry)) : std::nullopt;
    return value ? VariantToString(*value, defaultValue) : defaultValue;
}

void CBarStateStore::WriteInt(const QString& section, const QString& entry, int value)
{
    // Without a map, or with an empty entry name, the value is dropped silently.
    if (m_map && !entry.isEmpty())
        m_map->SetValue(Key(section, entry), platform::Variant(qint32(value)));
}

void CBarStateStore::WriteText(const QString& section, const QString& entry, const QString& value)
{
    if (m_map && !entry.isEmpty())
        m_map->SetValue(Key(section, entry), platform::Variant(value));
}

// Empties only the map; a legacy ini keeps answering reads.
void CBarStateStore::RemoveAll()
{
    if (m_map)
        m_map->RemoveAll();
}

// Switches reads over to the map, so the state has to be saved there first. The path is forgotten
// even if the file cannot be removed.
void CBarStateStore::DropLegacyIni()
{
    if (m_legacyIni.isEmpty())
        return;
    QFile::remove(m_legacyIni);
    m_legacyIni.clear();
}

// Records that contain other bars are passed over, whatever their name. The pointer leads into the
// list of bars and is valid only until that list changes.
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
    // The cap keeps a damaged count from filling memory with empty records.
    for (int n = 0; n < count && n < 4096; ++n)
        state.bars.push_back(LoadBarInfo(store, BarSection(name, n)));
    for (CBarRecord& record : state.bars) {
        // A record that does not scale has only its position fitted; its dock rectangle and float
        // position stay as stored.
        if (!record.scale) {
            record.position = Clip(record.position, currentScreen);
            continue;
        }
        if (record.name.contains(u"Workspace Panel"_s) && record.mruDockRect.width() < 50)
            record.mruDockRect.setWidth(50);
        // Scaling has to come before clipping. From a width of 2048 to 1024, x = 1500 becomes 750
        // and fits; clipped first it would be 992 and end up at 496.
        record.position = Clip(Scale(record.position, state), currentScreen);
        record.mruFloatPosition = Clip(Scale(record.mruFloatPosition, state), currentScreen);
        const QPoint corner = Clip(Scale(record.mruDockRect.topLeft(), state), currentScreen);
        // Only the corner is scaled; the rectangle keeps its width and height.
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
        // The number rises only for bars that are written, which leaves no gaps for LoadDockState:
        // of three bars with the second in its default place, the others become Bar0 and Bar1, and
        // the count is 2.
        SaveBarInfo(store, BarSection(name, n++), record);
    }
    const QString summary = name + u"-Summary"_s;
    store.WriteInt(summary, u"Bars"_s, n);
    // The current screen is saved, and the next load takes it as the stored one to scale from.
    store.WriteInt(summary, u"ScreenCX"_s, state.currentScreen.width());
    store.WriteInt(summary, u"ScreenCY"_s, state.currentScreen.height());
}
