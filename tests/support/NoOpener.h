#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <array>

namespace testsupport {

// For its lifetime the machine has no program that opens an address: the
// search path is an empty folder and the environment names no browser, so
// neither xdg-open nor a web browser or mail program is found, also where
// they are installed. The environment comes back as it was. Test thread only.
class ScopedNoOpener {
public:
    ScopedNoOpener()
    {
        for (Kept& kept : m_kept) {
            kept.wasSet = qEnvironmentVariableIsSet(kept.name);
            kept.value = qgetenv(kept.name);
            qunsetenv(kept.name);
        }
        qputenv("PATH", QFile::encodeName(m_emptyFolder.path()));
    }
    ~ScopedNoOpener()
    {
        for (const Kept& kept : m_kept) {
            if (kept.wasSet)
                qputenv(kept.name, kept.value);
            else
                qunsetenv(kept.name);
        }
    }
    ScopedNoOpener(const ScopedNoOpener&) = delete;
    ScopedNoOpener& operator=(const ScopedNoOpener&) = delete;

private:
    struct Kept {
        const char* name;
        bool wasSet = false;
        QByteArray value;
    };
    std::array<Kept, 3> m_kept { { { "PATH", false, {} }, { "BROWSER", false, {} },
        { "DEFAULT_BROWSER", false, {} } } };
    QTemporaryDir m_emptyFolder;
};

} // namespace testsupport
