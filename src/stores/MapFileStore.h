#pragma once

#include <QString>
#include <memory>

class CMapFile;

// The store of shared map files: every caller that asks for the same file
// gets the same CMapFile, so a change made by one script or panel is seen by
// all and written back once. Files are known by the name as asked for
// (lower-cased, with ".map") and by their full path. A new map is made on
// the user-interface thread (WM_IDE_OPEN_MAP_FILE) while the main window
// exists, on the calling thread otherwise. Maps stay until FreeMapFileStore,
// which saves the modified ones. Any thread: one lock guards the tables, and
// no file is read or written while it is held; when two threads make the same
// file at once, the first one stored wins and the other is dropped unsaved.

// The shared map file of a name, or null when it cannot be had (no such file
// and createIfMissing is false, it cannot be created, or it is damaged: the
// reason is written to the output panel and the file is left alone). With
// `create` the map starts empty even when the file exists, and replaces the
// file's content when saved.
std::shared_ptr<CMapFile> GetMapFile(bool create, const QString& name, bool createIfMissing);

// The store's key of a name: lower-cased, ".map" appended unless it holds
// ".map" already; empty for an empty name.
QString MapFileKey(const QString& name);

// The record of WM_IDE_OPEN_MAP_FILE, sent by address in lParam. The main
// window answers with OpenMapFileObject, which puts the new map (or null)
// into `made`.
struct COpenMapFileRequest {
    bool create = false;
    bool createIfMissing = false;
    QString name; // the file name as asked, with ".map"
    std::shared_ptr<CMapFile> made;
};
bool OpenMapFileObject(COpenMapFileRequest& request);

// The map already stored under a name, without making one.
std::shared_ptr<CMapFile> FindStoredMapFile(const QString& name);
// Whether the store holds this very map.
bool IsStoredMapFile(const CMapFile& map);
// Saves every modified map file of the store.
void SaveAllMapFiles();
// Empties the store: each map is let go, and saved when modified and no one
// else holds it any more.
void FreeMapFileStore();
