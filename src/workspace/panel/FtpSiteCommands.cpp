/*
 * Runs the FTP Sites dialog and puts the chosen site into a workspace tab. Both dialog commands
 * first mark the "FTP" output tab to show itself and activate it, if there is a main frame and
 * such a tab. OpenFtpSiteTab passes the chosen name on to ShowFtpSiteTab, which reuses a tab
 * before adding one.
 */
#include "workspace/panel/FtpSiteCommands.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/PanelRequestRecords.h"
#include "tools/FtpSitesDialog.h"
#include "tools/OutputEdit.h"
#include "workspace/ftp/FtpTreeView.h"
#include "workspace/panel/WorkspaceBar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int FtpTabKind = 4;

void ShowFtpOutputTab()
{
    if (!HasMainFrame())
        return;
    QString tabName = u"FTP"_s;
    if (COutputEdit* tab = MainFrameRequests().FindOutputTab(&tabName)) {
        tab->m_autoActivate = true;
        tab->m_autoShow = true;
        MainFrameRequests().ActivateOutputWindow(false, tab);
    }
}

} // namespace

void ManageFtpSites(QWidget* parent)
{
    ShowFtpOutputTab();
    CFTPSitesDialog dialog(parent, CFTPSitesDialog::Mode::Ok, QString());
    dialog.exec();
}

QString OpenFtpSiteTab(CWorkspaceBar& bar, QWidget* parent)
{
    ShowFtpOutputTab();
    CFTPSitesDialog dialog(parent, CFTPSitesDialog::Mode::Open, QString());
    // Accepting without a chosen name counts as cancelling.
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenName().isEmpty())
        return {};
    return ShowFtpSiteTab(bar, dialog.ChosenName());
}

QString ShowFtpSiteTab(CWorkspaceBar& bar, const QString& siteName)
{
    for (int index = 0; index < bar.TabCount(); ++index) {
        // Tabs of other kinds fail the cast and are passed over, even when labelled like the site.
        const auto* tree = dynamic_cast<const CFtpTreeView*>(bar.Tab(index));
        if (tree && tree->SiteName() == siteName) {
            bar.ShowTab(index);
            return bar.TabLabel(index);
        }
    }
    CWorkspaceTabDefinition definition;
    definition.name = siteName;
    definition.text = siteName;
    definition.kind = FtpTabKind;
    if (!bar.AddTab(definition))
        return {};
    // Counts on AddTab having put the new tab last.
    bar.ShowTab(bar.TabCount() - 1);
    return siteName;
}
