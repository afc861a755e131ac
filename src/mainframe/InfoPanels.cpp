// The main window's side of the info panels that scripts make: made by name
// and docked where the saved layout had them, found by name, shown, and
// emptied and removed at the final shut-down.

#include "mainframe/MainFrame.h"

#include <QDockWidget>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

CInfoPanelBar* CMainFrame::FindInfoPanel(const QString& name) const
{
    const QString section = CInfoPanelBar::SectionOf(name);
    for (const QPointer<CInfoPanelBar>& panel : m_infoPanels) {
        if (panel && panel->Section().compare(section, Qt::CaseInsensitive) == 0)
            return panel;
    }
    return nullptr;
}

CInfoPanelBar* CMainFrame::NewInfoPanel(const QString& name)
{
    if (CInfoPanelBar* panel = FindInfoPanel(name))
        return panel;
    auto* panel = new CInfoPanelBar(name, this);
    panel->setProperty(ControlBarIdProperty, GetControlBarId(panel->Section()));
    panel->setAllowedAreas(Qt::AllDockWidgetAreas);
    // The window's saved state knows a panel of this name from an earlier run.
    // Without one it takes the bottom quarter across the window's width:
    // stacked under what the bottom area holds (the output panel), not
    // squeezed in beside it. A hidden dock cannot be sized, so it takes its
    // height when it first shows, whoever shows it.
    if (!restoreDockWidget(panel)) {
        addDockWidget(Qt::BottomDockWidgetArea, panel, Qt::Vertical);
        auto firstShow = std::make_shared<QMetaObject::Connection>();
        *firstShow
            = connect(panel, &QDockWidget::visibilityChanged, this, [this, panel, firstShow](bool shown) {
                  if (!shown)
                      return;
                  disconnect(*firstShow);
                  // Once the layout has placed the panel.
                  QTimer::singleShot(
                      0, panel, [this, panel] { resizeDocks({ panel }, { height() / 4 }, Qt::Vertical); });
              });
    }
    m_infoPanels.emplace_back(panel);
    return panel;
}

void CMainFrame::ShowInfoPanelBar(CInfoPanelBar* panel)
{
    if (!panel || !panel->isHidden())
        return;
    panel->show();
    panel->raise();
}

void CMainFrame::CloseInfoPanels()
{
    for (const QPointer<CInfoPanelBar>& panel : m_infoPanels) {
        if (!panel)
            continue;
        panel->CloseAllTabs();
        removeDockWidget(panel);
        delete panel.data();
    }
    m_infoPanels.clear();
}
