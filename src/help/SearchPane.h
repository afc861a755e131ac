#pragma once

#include "platform/automation/DispatchRef.h"
#include "scripting/objects/values/List.h"

#include <QWidget>
#include <atomic>
#include <memory>

class CHelpIndex;
class CHistoryComboBox;

class QComboBox;
class QListWidget;
class QPushButton;
class QThread;

// The Search pane of the info tab: finds the entries of the active subset
// whose keyword matches a text by wild cards, Soundex or an expression, on a
// worker thread, and lists their targets; "Display" shows the chosen one
// through the target-list script. The history, the last results and the
// method are kept in HelpEngine.map.
class CInfoTabSearchPane final : public QWidget {
    Q_OBJECT

public:
    explicit CInfoTabSearchPane(QWidget* parent = nullptr);
    ~CInfoTabSearchPane() override;

    // The index has loaded: searching can start.
    void SetIndex(const CHelpIndex& index);
    void Search();
    void Display();
    bool IsSearching() const noexcept { return m_worker != nullptr; }

    CHistoryComboBox& SearchBox() const noexcept { return *m_text; }
    QComboBox& MethodBox() const noexcept { return *m_method; }
    QListWidget& Results() const noexcept { return *m_results; }
    QPushButton& DisplayButton() const noexcept { return *m_display; }

signals:
    void SearchDone();

private:
    void ShowResults(bool searched);
    void StopSearch();

    const CHelpIndex* m_index = nullptr;
    CHistoryComboBox* m_text;
    QPushButton* m_display;
    QPushButton* m_search;
    QListWidget* m_results;
    QComboBox* m_method;
    platform::DispatchRef<CXList> m_resultList;
    QThread* m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_stop;
};
