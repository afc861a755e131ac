#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/values/NamedValues.h"

#include <QByteArray>
#include <QString>
#include <mutex>

class CDocumentView;

// The saved state of an editor window as documents, editor objects and
// project files carry it: the window's placement (its length word first,
// 44) and the first visible row and column and the selection, in the 68-byte
// record the editors read and write. A new record is all zeros but the
// length. Pure value; any thread.
struct CEditorWindowState {
    static constexpr int RecordBytes = 68;
    static constexpr int ArchiveValues = 16;

    CEditorWindowState();
    // Valid when the length word is 44 and the ten placement words are not all 0.
    bool IsValidWindowPlacement() const;
    // The sixteen values after the length word; reading sets the length to 44.
    void Serialize(platform::Archive& archive);
    // Sixteen zeros written, or sixteen values read and dropped, for a caller without a record.
    static void SerializeBlank(platform::Archive& archive);

    QByteArray record; // RecordBytes long
};

// A script's handle on a file as a document: its path, the state of its
// editor window when it was last captured, and named values that scripts
// attach to it. It can open the file in an editor and hand back the editor's
// script object, save and close it. It keeps only the path and finds the
// document again at every call; it is a snapshot otherwise. Its archive form
// (schema 2, versionable) holds the path, the window state and the named
// values; reading one opens nothing. Any thread: the fields have one lock and
// the windows are reached through the main window.
class CXDocument final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXDocument;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXDocument; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXDocument();

    // Script members.
    QString GetPath() const;
    platform::Variant Open();
    bool Save();
    bool Close(bool save, bool ask);
    bool Exists() const;
    bool Directory() const;
    platform::Variant GetProperty(QString name, platform::Variant defaultValue) const;
    bool SetProperty(QString name, platform::Variant value);
    platform::Variant RemoveProperty(QString name);

    // Sets the path and, unless it begins with '@' or '$', takes the window
    // state of the file's open editor.
    void SetPathAndWindowState(const QString& path);
    CEditorWindowState WindowState() const;

private:
    // The open document's first view, or null; user-interface thread.
    CDocumentView* OpenFirstView() const;
    void CaptureWindowState(CDocumentView* view);

    mutable std::mutex m_mutex;
    QString m_path; // guarded by m_mutex
    CEditorWindowState m_windowState; // guarded by m_mutex; placement length 0 until captured or read
    std::int32_t m_docFlag = 1; // guarded by m_mutex; carried and stored, read by nobody
    CNamedValues m_properties;
};
