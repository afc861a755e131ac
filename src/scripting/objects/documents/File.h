#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QString>
#include <cstdint>
#include <mutex>

class CEditorsDoc;
struct COpenOptions;

// A script's handle on one path on disk: the parts of the path, the file's
// times and attributes, and what can be done to it (open it in an editor,
// create, copy, touch it). Setting `name`, `directory`, `title`, `fileType`
// or `path` renames the file on disk when it exists; a rename onto a path
// that exists is refused with a script error, never made under another name.
// Hidden means a dot-name or a name listed in the folder's ".hidden" file;
// read-only means the owner may not write. Lists order file objects by path.
// Any thread: one lock guards the path; editors are reached through the
// main window.
class CXFile final : public platform::AutomationObject, public IListOrdered {
public:
    static const platform::RuntimeClass classCXFile;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXFile; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXFile() = default;
    explicit CXFile(QString path);

    // Script members.
    platform::Variant GetCreated() const;
    QString GetName() const;
    void SetName(QString name);
    QString GetDirectory() const;
    void SetDirectory(QString folder);
    QString GetTitle() const;
    void SetTitle(QString title);
    QString GetUrlPath() const;
    QString GetFileType() const;
    void SetFileType(QString extension);
    QString GetPath() const;
    void SetPath(QString path);
    bool GetReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool GetHidden() const;
    void SetHidden(bool hidden);
    platform::Variant GetLastModified() const;
    void SetLastModified(platform::Variant time);
    platform::Variant Open(platform::Variant readOnly);
    bool Exists() const;
    platform::Variant NewType(QString extension) const;
    bool SetPathFromQuotedPath(QString quoted);
    QString GetQuotedPath(platform::Variant base) const;
    QString GetRelativePath(QString base) const;
    bool IsDirectory() const;
    bool Create();
    platform::Variant CopyTo(QString newPath, platform::Variant failIfExists);
    bool Touch();
    QString ToString() const { return QString(); }

    int ListCompare(const platform::AutomationObject& other) const override;
    QString ListMatchText() const override { return GetPath(); }

    // The path with its extension replaced (given with or without its dot);
    // a path without one gets it appended.
    static QString ReplaceExtension(const QString& path, const QString& extension);

private:
    // Stores the new path and renames what stood at the old one; `call` names
    // the member in the error a refused rename raises.
    void RenameTo(const QString& newPath, const QString& call);

    mutable std::mutex m_mutex;
    QString m_path; // guarded by m_mutex
};

// The editor object of a file opened through the main window (an open file's
// own window is found), or empty when its first view is no source editor.
platform::Variant OpenFileInEditor(const QString& path, const COpenOptions& options);
// The open document of the path; null when none. User-interface thread.
CEditorsDoc* FindOpenEditorsDocument(const QString& path);
// Whether the path is open as a document (false without a main window). Any thread.
bool IsOpenAsDocument(const QString& path);
// A script's path or file argument: the text, or a file object's path when the text is empty.
QString PathOfArgument(const platform::Variant& value);
// The text scripts write for a path in a quoted script string, and back.
QString QuotedPathText(const QString& path);
QString PathFromQuotedText(const QString& quoted);
