#include "platform/OpenAddress.h"

#include "platform/MessageBox.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr QStringView NoOpener
    = u"\"%1\" could not be opened: no program on this computer opens it (such as xdg-open, a web "
      u"browser or a mail program).";

} // namespace

bool OpenAddress(const QUrl& address)
{
    if (QDesktopServices::openUrl(address))
        return true;
    const QString shown = address.isLocalFile() ? address.toLocalFile() : address.toString();
    DoMessageBox(NoOpener.toString().arg(shown), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace platform
