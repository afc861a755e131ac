#pragma once

#include "controls/DualListHelper.h"

#include <QDialog>
#include <QString>
#include <vector>

class CDialogResizer;
class QLabel;
class QListWidget;

// "Move Items": the user moves items between an "Available" list on the left
// and a "Chosen" list on the right ("Add >>", "Add All", "<< Remove",
// "Remove All", or a double click). Both lists show their rows sorted by
// text; two rows with one text stay two rows. After OK each side's ids come
// back in row order. The placement is kept under "Dialog:DualList" and the
// caption. User-interface thread.
class CDualListDialog final : public QDialog {
public:
    struct Item {
        CDualListHelper::Id id;
        QString text;
    };
    struct Labels {
        QString caption; // "Move Items" when empty
        QString text; // below the lists
        QString available;
        QString chosen;
    };

    CDualListDialog(QWidget* owner, const Labels& labels, const std::vector<Item>& available,
        const std::vector<Item>& chosen);
    ~CDualListDialog() override;

    // The ids of each side's rows in row order (after OK).
    const std::vector<CDualListHelper::Id>& AvailableIds() const noexcept { return m_availableIds; }
    const std::vector<CDualListHelper::Id>& ChosenIds() const noexcept { return m_chosenIds; }
    QListWidget* AvailableList() const noexcept { return m_availableList; }
    QListWidget* ChosenList() const noexcept { return m_chosenList; }

    void accept() override;

private:
    QString m_caption;
    QListWidget* m_availableList;
    QListWidget* m_chosenList;
    CDualListHelper m_dualList;
    CDialogResizer* m_resizer;
    std::vector<CDualListHelper::Id> m_availableIds;
    std::vector<CDualListHelper::Id> m_chosenIds;
};
