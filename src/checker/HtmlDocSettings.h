#pragma once

#include "checker/SyntaxCheckOptions.h"

#include <QString>
#include <functional>

// The program settings the HTML document shares with the rest of the
// program: the switches of Check Syntax (profile section "HtmlSyntaxCheck")
// and the browser Run Browser starts (section "ApplicationDirectories", key
// "HTMLBrowser"). The application, which loads and saves the settings,
// registers where they live; until it does, values set in this run are kept
// for the run. User-interface thread.
struct CHtmlDocSettingsLink {
    std::function<CSyntaxCheckOptions()> readOptions;
    std::function<void(const CSyntaxCheckOptions&)> writeOptions;
    std::function<QString()> readBrowser;
    std::function<void(const QString&)> writeBrowser;
};
void SetHtmlDocSettingsLink(CHtmlDocSettingsLink link);

CSyntaxCheckOptions GetSyntaxCheckOptions();
void SetSyntaxCheckOptions(const CSyntaxCheckOptions& options);
QString GetHtmlBrowserPath();
void SetHtmlBrowserPath(const QString& path);
