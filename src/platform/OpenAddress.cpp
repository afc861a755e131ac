#include "platform/OpenAddress.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr QStringView NoOpener
    = u"\"%1\" could not be opened: no program on this computer opens it (such as xdg-open, a web "
      u"browser or a mail program).";

} // namespace

void OpenAddress(const QUrl& address)
{
    const QString shown = address.isLocalFile() ? address.toLocalFile() : address.toString();
    // Owned by the application, not by a window that may close before the opener ends.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    const auto end = [opener, shown](bool opened) {
        opener->deleteLater();
        if (!opened)
            DoMessageBox(NoOpener.toString().arg(shown), MB_OK | MB_ICONEXCLAMATION);
    };
    // A crash or a non-zero exit comes as finished; only a failed start does not.
    QObject::connect(opener, &QProcess::errorOccurred, opener, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
    QObject::connect(opener, &QProcess::finished, opener,
        [end](int code, QProcess::ExitStatus status) { end(code == 0 && status == QProcess::NormalExit); });
    opener->start(u"xdg-open"_s, { address.isLocalFile() ? shown : address.toString(QUrl::FullyEncoded) });
}

} // namespace platform
