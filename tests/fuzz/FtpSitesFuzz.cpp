// FTP site definitions: the bytes are an "FTPSites.bin". The sites that load
// (all of them, or those before the damage) are saved, and the saved file
// loads into the same sites.

#include "FuzzTarget.h"
#include "tools/FtpSites.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

bool SameSite(const CFtpSite& a, const CFtpSite& b)
{
    return a.name == b.name && a.initialDirectory == b.initialDirectory && a.host == b.host
        && a.userName == b.userName && a.password == b.password && a.proxyName == b.proxyName
        && a.proxyBypass == b.proxyBypass && a.port == b.port && a.savePassword == b.savePassword
        && a.lastChosen == b.lastChosen && a.passive == b.passive;
}

} // namespace

TAVELIN_FUZZ_TARGET(ftp_sites)
{
    const QString path = FuzzScratchFolder().filePath(u"FTPSites.bin"_s);
    const QString again = FuzzScratchFolder().filePath(u"FTPSites-again.bin"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CFtpSiteList list;
    list.Load(path);
    const std::map<QString, CFtpSite> sites = list.Sites();
    FuzzCheck(bool(list.Save(again)), "the sites that loaded cannot be saved");
    CFtpSiteList reloaded;
    FuzzCheck(bool(reloaded.Load(again)), "a saved list of sites does not load");
    const std::map<QString, CFtpSite> read = reloaded.Sites();
    FuzzCheck(read.size() == sites.size()
            && std::equal(read.begin(), read.end(), sites.begin(),
                [](const auto& a, const auto& b) {
                    return a.first == b.first && SameSite(a.second, b.second);
                }),
        "saved sites load back otherwise");
}
