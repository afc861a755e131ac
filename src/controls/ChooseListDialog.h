#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class CDialogResizer;
class QLabel;
class QListWidget;
class QPushButton;

// "Choose List": the user picks one row, or several, from texts a caller
// gives with the place each stands for. Rows show in the given order or
// sorted without regard to case. The simple form (single choice, sorted)
// starts with its first row current and its list focused; the others start
// with the initial row (none: -1) chosen. A double-click or Enter on a row
// acts as OK; "Select All" (several only) chooses every row; Copy (Ctrl+C,
// Ctrl+Insert) puts the chosen rows' texts on the clipboard, one a line. The
// placement is kept under "Dialog:ChooseList" and the caption when the user
// confirms. User-interface thread.
class CChooseListDialog final : public QDialog {
public:
    enum class Mode { SeveralInOrder, SeveralSorted, OneSorted, OneInOrder, Simple };
    struct Row {
        QString text;
        int place = 0; // what the row stands for, handed back by Chosen
    };

    CChooseListDialog(QWidget* owner, Mode mode, const QString& caption, const QString& prompt,
        std::vector<Row> rows, int initialRow = -1);
    ~CChooseListDialog() override;

    // The places of the chosen rows in row order (after OK).
    const std::vector<int>& Chosen() const noexcept { return m_chosen; }
    QListWidget* List() const noexcept { return m_list; }

    void accept() override;

private:
    bool Several() const;
    void Copy() const;

    Mode m_mode;
    QString m_caption;
    QLabel* m_prompt;
    QListWidget* m_list;
    QPushButton* m_selectAll;
    CDialogResizer* m_resizer;
    std::vector<int> m_chosen;
};
