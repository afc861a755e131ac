// One open of a file in a process of its own, as a user's open starts: the
// file loaded into a source document as the Open command loads it and a
// 1000 x 800 view of it shown with its first screen painted. Prints one line for the editor benchmark:
//   <seconds to the first screen> <of which the load> <resident bytes at rest>
//   <resident bytes before the open> <lines>
// and exits 1 when the file did not load or the view was never shown.

#include "OpenedView.h"
#include "documents/DocumentSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    DocumentSettings().autoSaveFiles = false; // no backup copy: the open reads the file once
    const qint64 before = ResidentBytes();
    QElapsedTimer clock;
    clock.start();
    // As the Open command loads it: with the control-character check.
    auto document = std::make_unique<CSourceDoc>();
    if (!document->LoadFile(path, LoadMode::Interactive))
        document.reset();
    const qint64 loaded = clock.nsecsElapsed();
    std::unique_ptr<CSourceEdit> view;
    if (document)
        view = openedview::ShowView(*document, QSize(1000, 800));
    const qint64 shown = clock.nsecsElapsed();
    if (!view)
        return 1;
    std::printf("%.6f %.6f %lld %lld %d\n", double(shown) / 1e9, double(loaded) / 1e9,
        static_cast<long long>(ResidentBytes()), static_cast<long long>(before),
        document->TextModel().LineCount());
    return 0;
}
