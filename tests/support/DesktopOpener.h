#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

// For its lifetime the desktop's opener (xdg-open) is one the test chose, on
// a search path of its own: missing, one that fails as xdg-open does on a
// machine with no browser or mail program (exit 3), or one that opens by
// noting each address it was given. The search path comes back as it was.
// Test thread only.
class ScopedDesktopOpener {
public:
    enum class Kind { Missing, Failing, Opening };

    explicit ScopedDesktopOpener(Kind kind)
        : m_path(qgetenv("PATH"))
    {
        const QString opener = m_folder.filePath(QStringLiteral("xdg-open"));
        if (kind != Kind::Missing) {
            QFile script(opener);
            if (script.open(QIODevice::WriteOnly)) {
                script.write(kind == Kind::Failing
                        ? QByteArray("#!/bin/sh\nexit 3\n")
                        : "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(OpenedList()) + "'\n");
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(m_folder.path()));
    }
    ~ScopedDesktopOpener() { qputenv("PATH", m_path); }
    ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
    ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;

    // The addresses an opening opener was given, in order.
    QStringList Opened() const
    {
        QFile list(OpenedList());
        if (!list.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString OpenedList() const { return m_folder.filePath(QStringLiteral("opened")); }

    QByteArray m_path;
    QTemporaryDir m_folder;
};

} // namespace testsupport
