/*
 * Routes each setting through the registered link function, or through a local value that lasts
 * for the run when that function is empty. Each accessor tests its own function, so a link filled
 * only in part still works.
 */
#include "checker/HtmlDocSettings.h"

namespace {

struct CLocalSettings {
    CHtmlDocSettingsLink link;
    CSyntaxCheckOptions options; // without a link
    QString browser; // without a link
};

CLocalSettings& Settings()
{
    static CLocalSettings settings;
    return settings;
}

} // namespace

void SetHtmlDocSettingsLink(CHtmlDocSettingsLink link)
{
    // Replaces the whole link; values kept locally until now are not passed on to the new one.
    Settings().link = std::move(link);
}

CSyntaxCheckOptions GetSyntaxCheckOptions()
{
    const CLocalSettings& settings = Settings();
    return settings.link.readOptions ? settings.link.readOptions() : settings.options;
}

void SetSyntaxCheckOptions(const CSyntaxCheckOptions& options)
{
    CLocalSettings& settings = Settings();
    if (settings.link.writeOptions)
        settings.link.writeOptions(options);
    else
        settings.options = options;
}

QString GetHtmlBrowserPath()
{
    const CLocalSettings& settings = Settings();
    return settings.link.readBrowser ? settings.link.readBrowser() : settings.browser;
}

void SetHtmlBrowserPath(const QString& path)
{
    CLocalSettings& settings = Settings();
    if (settings.link.writeBrowser)
        settings.link.writeBrowser(path);
    else
        settings.browser = path;
}
