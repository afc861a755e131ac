/*
 * Binds the three debug commands to the active source editor. Each handler looks up the editor and
 * reads the tools from the profile when the command is chosen, so changed settings count from the
 * next start. The compile tool comes first in each call, because debugging begins with a compile.
 */
#include "app/JavaDebugCommands.h"

#include "app/JavaDebugStart.h"
#include "base/MainFrameRequests.h"
#include "editor/SourceEdit.h"
#include "java/editor/JavaToolSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "platform/CmdUI.h"

namespace {

CSourceEdit* ActiveSourceEdit()
{
    return dynamic_cast<CSourceEdit*>(MainFrameRequests().ActiveViewOfType(QString()));
}

void EnableForJavaFile(platform::CmdUI& ui)
{
    ui.Enable(CanDebugJavaFile(ActiveSourceEdit()));
}

// The tool of the key as the user configured it in its dialog.
CJavaToolCommand ConfiguredJavaTool(const platform::Profile& profile, QStringView key)
{
    // The key must be one that FindJavaTool knows, since the result is dereferenced at once.
    const CJavaTool* tool = FindJavaTool(key);
    return { JavaToolPath(profile, *tool), JavaToolOptions(profile, *tool),
        JavaToolParameters(profile, *tool) };
}

void DebugActiveJavaFile(const platform::Profile& profile, JavaDebugMode mode)
{
    // The active view may be of another type or missing; the cast then gives null and the command
    // does nothing.
    if (CSourceEdit* view = ActiveSourceEdit())
        DebugJavaFile(
            *view, ConfiguredJavaTool(profile, u"Compile"), ConfiguredJavaTool(profile, u"Debug"), mode);
}

} // namespace

void RegisterJavaDebugCommands(CCommandMap& commands, const platform::Profile& profile)
{
    // The handlers keep a reference to the profile, not a copy.
    commands.On(
        cmd::Debug, [&profile] { DebugActiveJavaFile(profile, JavaDebugMode::Jdwp); }, EnableForJavaFile);
    commands.On(
        cmd::DebugWithJdb, [&profile] { DebugActiveJavaFile(profile, JavaDebugMode::Jdb); },
        EnableForJavaFile);
    commands.On(
        cmd::DebugInMSJDebugger,
        [&profile] {
            if (CSourceEdit* view = ActiveSourceEdit())
                DebugJavaFileInMSJDebugger(
                    *view, ConfiguredJavaTool(profile, u"Compile"), ConfiguredJavaTool(profile, u"Run"));
        },
        EnableForJavaFile);
}
