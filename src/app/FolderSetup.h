#pragma once

#include "base/FolderLayout.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Decides, as the first step of start-up, where the program's folders are:
// from the master file beside the executable (section "Workspace") and the
// user's special folders, with the fallbacks of each folder, creating what is
// missing. The result is a complete layout plus the messages to show; the
// application publishes the layout (CFolderLayout::Publish) and ends start-up
// when a message is fatal. Pure apart from the folders and the empty profile
// it creates, so tests drive it with their own special folders. UI thread.
class CFolderSetup {
public:
    // The special folders that stand in for the shell's: the install prefix
    // (given: it depends on where the program is) for Program Files, the XDG data home for the user's
    // application data, /var/lib for the all-users application data and the XDG documents folder for the
    // user's documents.
    struct SpecialFolders {
        QString programFiles;
        QString appData;
        QString commonAppData;
        QString personal;
        static SpecialFolders FromSystem(const QString& programFiles);
    };

    struct Message {
        QString text;
        bool fatal = false;
    };

    struct Result {
        CFolderLayout layout;
        std::vector<Message> messages;
        bool Succeeded() const;
    };

    // Reads a key of the master file's "Workspace" section; empty when the
    // key is missing or empty (or when there is no master file).
    using MasterReader = std::function<QString(const QString& key)>;
    // Reads "Preferences"/"WorkingDirectoryPath" of the settings profile.
    using ProfileReader = std::function<QString(const QString& profilePath)>;

    static Result SetUpFolders(const QString& programFolder, const SpecialFolders& special,
        const MasterReader& master, const ProfileReader& workingDirectory);

    // The master file's path beside the executable, empty when it does not exist.
    static QString MasterFileBeside(const QString& programFolder);

private:
    explicit CFolderSetup(
        const QString& programFolder, const SpecialFolders& special, const MasterReader& master);

    void ComputeRoots(const SpecialFolders& special);
    void ResolveData();
    void CreateProfile();
    void ResolveTools();
    void ResolveDocuments();
    void ResolveLibrary();
    void ResolveMyProjects(const ProfileReader& workingDirectory);
    void CheckFolders();
    void CreateTempFolders();

    // Which special-folder names a master-file key accepts; any other name is a path.
    enum class SpecialNames { All, PersonalOnly };

    // The Library and MyProjects folders: beside the program or in the
    // personal folder when the key is empty, a special folder, or a path;
    // the personal folder when it cannot be made.
    QString ResolveNamedFolder(const QString& value, const QString& name, SpecialNames accepted);
    std::optional<QString> SpecialFolderPath(
        const QString& value, const QString& tail, SpecialNames accepted) const;
    QString LocalPath(const QString& value) const;
    QString BesideProgramOrPersonal(const QString& name) const;
    // The path when it exists or can be made, else the fallback (made if it can be).
    static QString EnsureFolderOr(const QString& path, const QString& fallback);

    CFolderLayout m_layout;
    MasterReader m_master;
    std::vector<Message> m_messages;
};
