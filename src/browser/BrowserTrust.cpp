/*
 * Decides from a page's address whether the page counts as trusted. Local files and pages shown
 * from memory are judged by their folder: inside the program folder, or accepted by CFolderTrust.
 * Other addresses go to GrantUrlSecurityRequest, except in the viewer, which trusts nothing beyond
 * those folders. Only AskToTrustLocalPage passes Ask::Yes; the plain check passes Ask::No.
 */
#include "browser/BrowserTrust.h"

#include "base/FolderLayout.h"
#include "browser/BrowserTexts.h"
#include "browser/PageMemory.h"
#include "documents/FolderTrust.h"
#include "scripthost/EventScripts.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The program folder holds the program's own pages (its Documents and Tools
// folders among them) wherever it is installed.
bool IsInsideProgramFolder(const QString& folder)
{
    const QString program = QFileInfo(GetProgramFolder()).canonicalFilePath();
    // The added slash keeps out neighbours: /opt/app covers /opt/app/Tools but not /opt/app2. An
    // empty program path must fail first, since every absolute path starts with the slash alone.
    return !program.isEmpty() && (folder == program || folder.startsWith(program + u'/'));
}

QString CanonicalFolderOf(const QString& path)
{
    // The canonical path is empty when the folder does not exist, which callers take as not
    // trusted.
    return path.isEmpty() ? QString()
                          : QFileInfo(QFileInfo(QDir::cleanPath(path)).absolutePath()).canonicalFilePath();
}

bool IsTrustedLocalPath(const QString& path)
{
    const QString folder = CanonicalFolderOf(path);
    if (folder.isEmpty())
        return false;
    return IsInsideProgramFolder(folder) || CFolderTrust::MayRunScriptsFrom(folder, CFolderTrust::Ask::No);
}

} // namespace

bool IsTrustedPageAddress(const QUrl& address, BrowserVariant variant)
{
    if (!address.isValid())
        return false;
    // A page shown from memory stands for the local path in its address.
    if (address.scheme() == u"file"_s && address.host().isEmpty()
        && IsTrustedLocalPath(address.toLocalFile()))
        return true;
    // Returns either way, so a page from memory never reaches the request below, while a local
    // file refused above still can outside the viewer.
    if (CPageMemory::IsPageAddress(address))
        return IsTrustedLocalPath(CPageMemory::LocalPathOf(address));
    if (variant == BrowserVariant::Viewer)
        return false;
    const QString scheme = address.scheme();
    if (scheme != u"http"_s && scheme != u"https"_s && scheme != u"file"_s)
        return false;
    return GrantUrlSecurityRequest(address.toString());
}

bool AskToTrustLocalPage(const QString& path, BrowserVariant variant)
{
    if (IsTrustedPageAddress(QUrl::fromLocalFile(path), variant))
        return true;
    // A page that is not there shows nothing to run.
    const QString folder = QFileInfo(path).isFile() ? CanonicalFolderOf(path) : QString();
    if (folder.isEmpty())
        return false;
    // Both values go in with one arg call, so a "%2" within the path itself is not replaced by the
    // folder.
    return CFolderTrust::MayRunScriptsFrom(
        folder, CFolderTrust::Ask::Yes, browsertext::TrustPageFolder.toString().arg(path, folder));
}

bool IsWebOrFileUrl(const QString& text)
{
    return text.startsWith(u"http://"_s, Qt::CaseInsensitive)
        || text.startsWith(u"file://"_s, Qt::CaseInsensitive);
}
