#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QListWidget;
class QWidget;

// Drives a pair of list boxes of a dialog, an available list and a chosen
// list, with up to six buttons: Add, Add All, Remove, Remove All, Move Up and
// Move Down. It holds the items as ids in two ordered arrays and knows each
// id's text; the owner fills the arrays, attaches the lists and buttons, and
// after the dialog ends reads which ids are chosen and in which order.
// Invariants (check() tests them): every id of the arrays has a text, an id
// is in at most one array, and each list box shows exactly the ids of its
// array, one row per id with the id as the row's data (in text order for a
// sorting list box, else in array order). A list box allows one selection
// or several, as its selection mode says. User-interface thread.
class CDualListHelper {
public:
    using Id = std::uint32_t;

    CDualListHelper() = default;
    CDualListHelper(const CDualListHelper&) = delete;
    CDualListHelper& operator=(const CDualListHelper&) = delete;

    // Only before Attach.
    void AddAvailable(Id id, const QString& text);
    void AddChosen(Id id, const QString& text);

    // Fills both lists, selects their first rows, updates the buttons and
    // connects the buttons and the lists' double clicks and selection
    // changes. A missing button (null) is simply not there.
    struct Buttons {
        QAbstractButton* add = nullptr;
        QAbstractButton* addAll = nullptr;
        QAbstractButton* remove = nullptr;
        QAbstractButton* removeAll = nullptr;
        QAbstractButton* moveUp = nullptr;
        QAbstractButton* moveDown = nullptr;
    };
    void Attach(QListWidget* available, QListWidget* chosen, const Buttons& buttons);

    // The commands (also what the buttons and double clicks do).
    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();
    void MoveUp();
    void MoveDown();
    void UpdateButtons();

    const std::vector<Id>& Available() const noexcept { return m_available; }
    const std::vector<Id>& Chosen() const noexcept { return m_chosen; }
    QString Text(Id id) const { return m_texts.value(id); }
    // False when an invariant does not hold.
    bool check() const;

private:
    enum class Side { Available, Chosen };
    QListWidget* List(Side side) const;
    std::vector<Id>& Array(Side side);
    void Refill(const std::vector<Id>& moved = {}, Side side = Side::Chosen);
    void MoveSelected(Side from);
    void MoveAll(Side from);
    void MoveWithinChosen(int step);
    void SelectRow(QListWidget* list, int row);
    static bool HasSelection(const QListWidget* list);
    static std::vector<int> SelectedRows(const QListWidget* list);
    void SetEnabled(QAbstractButton* button, bool enabled);

    QHash<Id, QString> m_texts;
    std::vector<Id> m_chosen;
    std::vector<Id> m_available;
    QPointer<QListWidget> m_availableList;
    QPointer<QListWidget> m_chosenList;
    Buttons m_buttons;
};
