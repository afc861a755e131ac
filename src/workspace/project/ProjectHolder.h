#pragma once

#include <QString>
#include <memory>

class CWorkspaceDoc;

// Holds the one open project (the project template's documents) and
// switches between projects: opening another
// saves and closes the current one first, without asking. What goes wrong is
// shown to the user here (message boxes), so callers only see whether a
// project is open afterwards. User-interface thread.
class CProjectHolder {
public:
    static CProjectHolder& Instance();

    // Opens the project at `path`, or creates it when the file does not
    // exist. The open project, or null; on failure no project is open (the
    // previous one was closed already) unless closing it was refused.
    CWorkspaceDoc* OpenDocumentFile(const QString& path);
    // Saves the open project when it is modified, saying why when it cannot.
    void SaveProject();
    // Saves and closes the open project; true when none is open afterwards.
    bool SaveAndCloseProject();
    CWorkspaceDoc* Document() const noexcept { return m_document.get(); }

private:
    void DestroyDocument();

    std::unique_ptr<CWorkspaceDoc> m_document;
};
