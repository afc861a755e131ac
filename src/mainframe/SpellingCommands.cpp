#include "mainframe/SpellingCommands.h"

#include "documents/DocumentArea.h"
#include "editor/SourceEdit.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "platform/CmdUI.h"
#include "spelling/SpellEngine.h"
#include "spelling/SpellingCommand.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

CSourceEdit* ActiveSourceEditor()
{
    auto* view = dynamic_cast<CSourceEdit*>(ActiveDocumentView());
    return view && !view->IsOutputView() ? view : nullptr;
}

} // namespace

void RegisterSpellingCommands(CCommandMap& commands, QWidget* mainWindow)
{
    commands.On(
        cmd::SpellCheck,
        [] {
            if (CSourceEdit* view = ActiveSourceEditor())
                RunSpellCheck(*view);
        },
        [](platform::CmdUI& ui) { ui.Enable(ActiveSourceEditor() != nullptr); });
    commands.On(
        cmd::SpellingOptions, [window = QPointer<QWidget>(mainWindow)] { RunSpellingOptions(window); });
    static bool savesAtQuit = false;
    if (!savesAtQuit) {
        savesAtQuit = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { SaveSpellingOptions(); });
    }
}
