#pragma once

#include "documents/EditorsDoc.h"
#include "platform/FileResult.h"
#include "text/LineMarker.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CSourceDoc;

// Per-file state that does not belong in the file: line markers (".marks"),
// the fold shape (".lines") and the document's named properties (".prop"),
// one side file per document path and kind under the data folder's
// "AuxInfo" folder, found through the index "AuxInfo.bin". The index loads
// once at start-up and is written once at exit; side files are read when a
// document loads and written when it saves or closes. Without the index
// (before start-up, after exit) every operation does nothing. A damaged side
// file is reported as a warning in the output panel and ignored: it never
// stops a load or a save. UI thread only.
class CSideFileIndex {
public:
    // Loads "AuxInfo.bin" from the data folder and tidies it: entries whose
    // side file is gone are dropped; the side files of vanished documents
    // move to "AuxInfoTemp". False (after a warning) when the index was damaged.
    static bool Load(const QString& dataFolder);
    // Writes the index to "AuxInfo.bin" and drops it.
    static bool Save();
    static void Drop();
    static bool Exists();

    // The side file of a document path for an extension (".marks" ...); with
    // `create`, a new name is made (and entered) when there is none.
    static std::optional<QString> GetSideFileName(
        const QString& documentPath, bool create, const QString& extension);
    static void RemoveEntry(const QString& documentPath, const QString& extension);
    static QHash<QString, QString> Entries();
    static QString IndexPath();
    static QString SideFolder();
};

// The readers take the file's path: a load reads them before the document has it.
void ReadMarksFile(CSourceDoc& document, const QString& path);
void WriteMarksFile(CSourceDoc& document);
void ReadLinesFile(CSourceDoc& document, const QString& path);
void WriteLinesFile(CSourceDoc& document);
void ReadPropFile(CEditorsDoc& document, const QString& path);
void WritePropFile(CEditorsDoc& document);

// The markers of a file that is not open, by name.
using CMarkerMap = std::map<QString, std::unique_ptr<CLineMarker>>;
CMarkerMap ReadMarksMap(const QString& path);
// False when the side file could not be written (no side-file index, a full disk).
bool WriteMarksMap(const QString& path, const CMarkerMap& markers);
// The readers of the formats themselves, on a file's bytes: what they could
// read before any damage is kept, and the damage is the failure's message.
platform::FileResult ReadAuxInfoBytes(const QByteArray& bytes, QHash<QString, QString>& entries);
platform::FileResult ReadMarkerBytes(const QByteArray& bytes, std::vector<CLineMarker>& records);
platform::FileResult ReadPropertyBytes(const QByteArray& bytes, CEditorsDoc::PropertyMap& properties);

// Only persistent kinds are stored; the marker is consumed either way.
bool AddSideFileLineMarker(std::unique_ptr<CLineMarker> marker, const QString& path);
bool RemoveSideFileLineMarker(const QString& name, const QString& path);
bool GetSideFileLineMarker(CLineMarker& record, const QString& path, const QString& name);
