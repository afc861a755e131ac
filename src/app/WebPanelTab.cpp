#include "app/WebPanelTab.h"

#include "base/BrowserModule.h"
#include "base/PanelRequestRecords.h"
#include "workspace/tree/WorkspaceTab.h"

#include <QPointer>
#include <QWidget>

namespace {

// The workspace panel's face of a web panel; the panel deletes the view with the tab.
class CWebPanelTab final : public IWorkspaceTab {
public:
    explicit CWebPanelTab(QWidget* view)
        : m_view(view)
    {
    }
    ~CWebPanelTab() override { delete m_view.data(); }

    QWidget* Widget() override { return m_view; }

private:
    QPointer<QWidget> m_view;
};

} // namespace

void RegisterWebPanelTabs()
{
    RegisterWorkspaceTabKind(
        -1, [](const CWorkspaceTabDefinition& definition) -> std::unique_ptr<IWorkspaceTab> {
            QWidget* view
                = definition.path.isEmpty() ? nullptr : BrowserModule().CreateWebPanel(definition.path);
            return view ? std::make_unique<CWebPanelTab>(view) : nullptr;
        });
}
