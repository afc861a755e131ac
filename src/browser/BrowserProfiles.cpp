/*
 * Builds an engine profile the first time a variant asks for one and gives out the same pointer
 * from then on.
 */
#include "browser/BrowserProfiles.h"

#include "browser/PageMemory.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <array>

namespace {

QWebEngineProfile* MakeProfile(BrowserVariant variant)
{
    // A profile made without a storage name is off the record, so its data stays in memory. The
    // application object owns it and must exist by now.
    auto* profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->installUrlSchemeHandler(CPageMemory::Scheme.toLatin1(), &CPageMemory::Instance());
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    if (variant == BrowserVariant::Viewer)
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Local pages read no local files and no remote addresses by default; a
    // trusted page's own settings allow local files (CBrowserControlSite).
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    return profile;
}

} // namespace

QWebEngineProfile* BrowserProfile(BrowserVariant variant)
{
    // The slots start as null, and the variant's number is the index: its values must stay within
    // 0 to 2, so a fourth variant needs a larger array.
    static std::array<QWebEngineProfile*, 3> profiles {};
    QWebEngineProfile*& profile = profiles[static_cast<std::size_t>(variant)];
    if (!profile)
        profile = MakeProfile(variant);
    return profile;
}
