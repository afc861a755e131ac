#include "browser/BrowserEngineMode.h"

#include <QByteArrayList>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* DisableSandboxVariable = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr const char* EngineFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

bool EnvironmentSwitchesSandboxOff()
{
    const QByteArray disable = qgetenv(DisableSandboxVariable);
    if (!disable.isEmpty() && disable != "0")
        return true;
    return qgetenv(EngineFlagsVariable).split(' ').contains("--no-sandbox");
}

// Whether a process of this user may make a user namespace, which the
// sandbox builds on. Tried in a child, since a namespace cannot be left again
// and a process with threads cannot enter one.
bool UserNamespacesAvailable()
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

CBrowserEngineMode ChooseBrowserEngineMode()
{
    if (EnvironmentSwitchesSandboxOff())
        return { false, u"the environment switches it off"_s };
    if (::geteuid() == 0)
        return { false, u"the program runs as root, for whom the engine's sandbox does not start"_s };
    if (!UserNamespacesAvailable())
        return { false, u"this system gives the program no user namespaces, which the sandbox needs"_s };
    return {};
}

void ApplyBrowserEngineMode(const CBrowserEngineMode& mode)
{
    if (!mode.sandboxed)
        qputenv(DisableSandboxVariable, "1");
}

QString CBrowserEngineMode::LogText() const
{
    return sandboxed ? u"Browser engine: pages run in the engine's sandbox"_s
                     : u"Browser engine: pages run without the engine's sandbox: "_s + reason;
}
