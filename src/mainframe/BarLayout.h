#pragma once

#include "platform/Profile.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CMapFile;

// The arrangement of the main window's bars from one run to the next: stable
// ids for named bars ("RestoreState.map"), and the dock state of every bar
// in the bar-state map ("Tavelin Prime ToolBarStates.map"), whose keys are
// "[section]entry". An older "Tavelin Prime ToolBarStates.ini" is read once,
// in the first run after the map is made, and deleted when that run saves.
// The map files are the program's shared map files, written back by the
// map-file store at the end of scripting. UI thread only.

// The id of a named bar: the one "RestoreState.map" keeps for the name, or
// the next one from 59425 on (and kept from now on). Without the map file
// the ids come from a counter for this run, so that no two bars share one.
int GetControlBarId(const QString& name, std::map<QString, int>& sessionIds);

// The store of one dock state: an open map file and, for the first run after
// the map was made, the older ".ini" file that reads come from.
class CBarStateStore {
public:
    // Opens (or makes) the map of the name (without ".map"), first renaming a
    // file of the bare name in the data folder to the map's name.
    bool Open(const QString& name);
    bool IsOpen() const { return bool(m_map); }
    const QString& LegacyIniPath() const noexcept { return m_legacyIni; }

    int ReadInt(const QString& section, const QString& entry, int defaultValue) const;
    QString ReadText(const QString& section, const QString& entry, const QString& defaultValue = {}) const;
    void WriteInt(const QString& section, const QString& entry, int value);
    void WriteText(const QString& section, const QString& entry, const QString& value);
    void RemoveAll();
    // Deletes the older ".ini" file (after a save) and forgets it.
    void DropLegacyIni();

private:
    static QString Key(const QString& section, const QString& entry);

    std::shared_ptr<CMapFile> m_map;
    QString m_legacyIni; // set only while reads come from the older file
    platform::Profile m_ini;
};

// One bar's record in a dock state.
struct CBarRecord {
    static constexpr int DefaultWidth = 32767;

    int barId = 0;
    QString name;
    bool scale = false;
    bool visible = true;
    bool horizontal = true;
    bool floating = false;
    int floatWidth = 0;
    int floatHeight = 0;
    QPoint position { -1, -1 };
    int mruWidth = DefaultWidth;
    bool docking = false;
    int mruDockId = 0;
    QRect mruDockRect; // left, top, right, bottom as stored
    int mruFloatStyle = 0;
    QPoint mruFloatPosition;
    std::vector<int> containedBars; // dock bars only
    bool dockBar = false; // not stored
};

// The records of a dock state and the screen they were saved on.
struct CDockState {
    std::vector<CBarRecord> bars;
    QSize storedScreen;
    QSize currentScreen;

    bool Scaling() const
    {
        return storedScreen.width() != 0 && storedScreen.height() != 0 && storedScreen != currentScreen;
    }
    // The first record of the name that holds no other bars.
    const CBarRecord* FindBarInfoByName(const QString& name) const;
};

// Reads the records of the state P ("P-Summary", "P-Bar0" ...) and moves their
// positions onto the current screen: scaled by the change of screen size for
// records with the scale flag, then kept inside the screen.
CDockState LoadDockState(const CBarStateStore& store, const QString& name, QSize currentScreen);
// Writes the records that say anything (a visible docked bar at its default
// place alone in its dock bar is left out) with contiguous numbers, and the
// summary.
void SaveDockState(CBarStateStore& store, const QString& name, const CDockState& state);
