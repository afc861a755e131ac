#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class COutputEdit;
class COutputEditPanel;
class COutputSink;
class QTabWidget;

namespace platform {
class Profile;
}

// The output panel: the docking bar at the bottom of the main window with the
// five fixed tabs ("Results", "Build", "Debug", "Find In Files 1", "Find In
// Files 2") and any number of named tabs that scripts create on demand, each
// an output text bound to "<Data>/Output/<name>.output". Tabs are only added,
// never removed. Text reaches it only through the main frame's output
// messages. Exactly one exists, created by the main frame; UI thread only.
class COutputTabPanel : public QDockWidget {
    Q_OBJECT

public:
    // outputFolder is "<Data>/Output"; the fixed tabs load their files at once.
    COutputTabPanel(const QString& outputFolder, QWidget* parent);
    ~COutputTabPanel() override;

    static const QStringList& FixedTabTitles();

    // The tab of that name (any case), "$Active" for the active tab, or a new
    // tab of that name; null only for "$Active" without an active tab.
    COutputEdit* FindOrCreateTab(const QString& name);
    // Brings a tab forward; with focus the tab's text also takes the focus.
    void ActivateOutputWindow(bool focus, COutputEdit* edit);
    bool IsActiveTabWindow(const COutputEdit* edit) const;
    COutputEdit* GetActiveTabWindow() const;
    QString GetActiveTabTitle() const;
    void ClearActiveTab();

    int PageCount() const;
    COutputEditPanel* Page(int index) const;
    int ControlId(const COutputEdit* edit) const;
    // True while edit is one of the panel's pages (it may come from a message).
    bool HasPage(const COutputEdit* edit) const;

    // The default destination of output without a target (the "Results" tab).
    COutputSink* Sink() const noexcept { return m_sink.get(); }

    // Saves every auto-saved tab; gives the messages of the tabs that failed.
    QStringList SaveAllPages() const;
    // Messages of tabs whose files could not be read at creation.
    QStringList TakeLoadMessages();

    // The output texts left open in editor windows at the last shut-down
    // (the "Output" section of the profile, key = the file name, value = its
    // path) open in editor windows again; tabs made later do so at once.
    void ReopenEditorWindows(const platform::Profile& profile);
    // Records which tabs' texts are open in editor windows, for the next start.
    void RecordEditorWindows(platform::Profile& profile) const;

private:
    COutputEditPanel* CreatePage(const QString& path, const QString& title);
    QString TabFilePath(const QString& name) const;
    void ReopenEditorWindow(COutputEditPanel* page) const;

    QString m_outputFolder;
    QTabWidget* m_tabs;
    std::unique_ptr<COutputSink> m_sink;
    QStringList m_loadMessages;
    // Set once editor windows may open (the end of start-up).
    const platform::Profile* m_reopenProfile = nullptr;
};
