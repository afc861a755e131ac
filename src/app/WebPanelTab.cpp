#include "app/WebPanelTab.h"

#include "base/PanelRequestRecords.h"
#include "browser/WebPanel.h"
#include "workspace/tree/WorkspaceTab.h"

#include <QPointer>

namespace {

// The workspace panel's face of a web panel; the panel deletes the view with the tab.
class CWebPanelTab final : public IWorkspaceTab {
public:
    explicit CWebPanelTab(const QString& page)
        : m_view(new CWebPanel(page))
    {
    }
    ~CWebPanelTab() override { delete m_view.data(); }

    QWidget* Widget() override { return m_view; }

private:
    QPointer<CWebPanel> m_view;
};

} // namespace

void RegisterWebPanelTabs()
{
    RegisterWorkspaceTabKind(
        -1, [](const CWorkspaceTabDefinition& definition) -> std::unique_ptr<IWorkspaceTab> {
            if (definition.path.isEmpty())
                return nullptr;
            return std::make_unique<CWebPanelTab>(definition.path);
        });
}
