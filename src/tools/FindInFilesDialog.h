#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// What the Find In Files and Replace In Files dialogs show and give back.
struct CFindInFilesValues {
    QString caption; // Replace In Files: the window's title when not empty
    QString findText;
    QString replaceText; // Replace In Files; may be empty
    QString fileTypes; // masks separated by ';'
    QString place;
    bool matchCase = false;
    bool wholeWord = false;
    bool lookInSubfolders = false;
    bool regularExpression = false;
    bool searchInProject = false;
    bool smartReplace = false; // Replace In Files
    bool projectOpen = false; // enables "Search in project"
    bool firstOutputTab = true; // "Find In Files 1", else "Find In Files 2"
    QStringList findHistory; // most recent first
    QStringList replaceHistory;
    QStringList fileTypeHistory;
    QStringList searchPathHistory;
    // What the place box's "..." runs: the program's place manager, given the
    // box's text, answering the chosen place after OK (none after Cancel).
    // The box then offers the stored places again. Unset: "..." chooses a folder.
    std::function<std::optional<QString>(QWidget* owner, const QString& place)> managePlaces;
    std::function<QStringList()> storedPlaces;
};

// The modal Find In Files dialog: the find text, file types and place in
// combo boxes with their histories, the search options and the choice of the
// find output tab. "Find" is enabled only while the three boxes hold text.
// The place history offers only named folders ('@'), document sets ('$')
// and paths that exist. Made on the stack for one call; UI thread only.
class CFindInFilesDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFindInFilesDialog(const CFindInFilesValues& values, QWidget* parent = nullptr);

    // The values as the user left them (the histories unchanged).
    CFindInFilesValues Values() const;
    // The place history entries the dialog offers.
    static QStringList OfferedPlaces(const QStringList& history);

protected:
    enum class Kind { Find, Replace };
    CFindInFilesDialog(const CFindInFilesValues& values, Kind kind, QWidget* parent);

private:
    void UpdateFindButton();
    void BrowsePlace();

    CFindInFilesValues m_values;
    QComboBox* m_findText;
    QComboBox* m_replaceText = nullptr;
    QComboBox* m_fileTypes;
    QComboBox* m_place;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QCheckBox* m_searchInProject;
    QCheckBox* m_lookInSubfolders;
    QCheckBox* m_regularExpression;
    QCheckBox* m_smartReplace;
    QRadioButton* m_firstTab = nullptr;
    QRadioButton* m_secondTab = nullptr;
    QPushButton* m_find;
};

// The modal Replace In Files dialog: the same boxes with the replacement
// text (which may be empty) and Smart replace, without the output tab
// choice; its default button is "Replace".
class CReplaceInFilesDialog final : public CFindInFilesDialog {
    Q_OBJECT
public:
    explicit CReplaceInFilesDialog(const CFindInFilesValues& values, QWidget* parent = nullptr);
};
