#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <memory>

class CWorkspaceDoc;

// Holds the one open project (the project template's documents) and
// switches between projects: opening another
// saves and closes the current one first, asking only when it cannot be saved. What goes wrong is
// shown to the user here (message boxes), so callers only see whether a
// project is open afterwards. User-interface thread.
class CProjectHolder {
public:
    static CProjectHolder& Instance();

    // Opens the project at `path`, or creates it when the file does not
    // exist. The open project, or null; on failure no project is open (the
    // previous one was closed already) unless closing it was refused.
    CWorkspaceDoc* OpenDocumentFile(const QString& path);
    // The New Project command: makes the file and its folder, opens it as a
    // new, modified project and writes it whole at once, so that the file is
    // a complete project from the start. The project, or null.
    CWorkspaceDoc* NewProject(const QString& path);
    // Saves the open project when it is modified, saying why when it cannot.
    void SaveProject();
    // What closing does when the project cannot be saved.
    enum class FailedSave {
        Ask, // the user chooses between closing anyway and keeping it open
        Close, // closes anyway (the user was asked before, or nobody can be)
    };
    // Saves the open project, asking whether it may go unsaved when the save
    // fails; true when it was saved or the user lets its changes go.
    bool MayCloseProject();
    // Saves and closes the open project; true when none is open afterwards.
    bool SaveAndCloseProject(FailedSave onFailure = FailedSave::Ask);
    CWorkspaceDoc* Document() const noexcept { return m_document.get(); }

private:
    // Saves the project under its own name; success when there is nothing to save there.
    platform::FileResult SaveToItsFile();
    void DestroyDocument();

    std::unique_ptr<CWorkspaceDoc> m_document;
};
