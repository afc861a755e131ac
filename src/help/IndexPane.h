#pragma once

#include <QWidget>
#include <cstdint>

class CHelpIndex;
class CHistoryComboBox;
class CIndexList;

// The Index pane of the info tab: a keyword box whose text scrolls the
// keyword list as it is typed, over the list itself. Disabled until the
// index has loaded.
class CInfoTabIndexView final : public QWidget {
    Q_OBJECT

public:
    explicit CInfoTabIndexView(QWidget* parent = nullptr);

    // The index has loaded or its subset changed: the list shows the view,
    // scrolled to the newest history text.
    void ShowIndex(const CHelpIndex& index);
    CIndexList& List() const noexcept { return *m_list; }
    CHistoryComboBox& KeywordBox() const noexcept { return *m_keyword; }

signals:
    void EntryOpened(std::uint32_t word);

private:
    CHistoryComboBox* m_keyword;
    CIndexList* m_list;
};
