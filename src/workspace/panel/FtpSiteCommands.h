#pragma once

#include <QString>

class CWorkspaceBar;
class QWidget;

// The FTP commands of the Tools menu and of the workspace panel's menu:
// managing the site list in the FTP Sites dialog, and opening a site as an
// FTP tab of the panel. Both bring the output panel's "FTP" tab forward
// first, where the dialog's connection test and the tab's transfers report.
// UI thread only.

// The FTP Sites dialog in its managing mode.
void ManageFtpSites(QWidget* parent);
// Asks for a site in the FTP Sites dialog and shows it in the panel: the
// tab already open on that site comes forward, else a new FTP tab named
// after the site opens at the site's initial folder. The tab's name; empty
// when the user cancelled or the panel holds no more tabs.
QString OpenFtpSiteTab(CWorkspaceBar& bar, QWidget* parent);
// Shows a site of the list in the panel as OpenFtpSiteTab does, without asking.
QString ShowFtpSiteTab(CWorkspaceBar& bar, const QString& siteName);
