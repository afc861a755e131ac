#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class CDialogResizer;
class CFindSettings;
class QListWidget;
class QPushButton;

// "Manage Places": the search places Find in Files offers (folders, named
// folder paths beginning with '@', document sets beginning with '$') in
// their order, and the current one. The user adds a folder, a named folder
// or a document set, removes places and moves them; OK stores the list and
// the selected place in the find settings (running the search-place update
// script when the current place changes) and keeps the window placement.
// Cancel changes nothing. Modal, for one run; user-interface thread.
class CManagePlaces final : public QDialog {
    Q_OBJECT

public:
    // `selectedPlace` is the place to select (empty: the stored one); a
    // place not listed yet goes to the top.
    explicit CManagePlaces(
        CFindSettings& settings, const QString& selectedPlace = {}, QWidget* parent = nullptr);
    ~CManagePlaces() override;

    // The place chosen with OK.
    const QString& GetSelectedPlace() const noexcept { return m_selectedPlace; }

    void accept() override;

private:
    void SelectOrInsert(const QString& place);
    void InsertAtTop(const QString& place);
    void UpdateButtons();
    void AddDirectory();
    void AddNamedFolder();
    void AddDocumentSet();
    void RemoveSelected();
    void RemoveAll();
    void MoveSelected(int step);
    QStringList Places() const;

    CFindSettings& m_settings;
    QString m_selectedPlace;
    QListWidget* m_list;
    QPushButton* m_moveUp;
    QPushButton* m_moveDown;
    QPushButton* m_remove;
    CDialogResizer* m_resizer;
};

// Runs Manage Places over the program's find settings, selecting the place
// (empty: the stored one): the chosen place after OK; none after Cancel or
// while the program has no find settings.
std::optional<QString> RunManagePlaces(QWidget* owner, const QString& place = {});
