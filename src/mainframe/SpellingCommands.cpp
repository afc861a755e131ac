/*
 * Binds the spelling options command and has the options saved when the application is about to
 * quit.
 */
#include "mainframe/SpellingCommands.h"

#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "spelling/SpellEngine.h"
#include "spelling/SpellingCommand.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void RegisterSpellingCommands(CCommandMap& commands, QWidget* mainWindow)
{
    // The guarded pointer reads as null once the window is destroyed.
    commands.On(
        cmd::SpellingOptions, [window = QPointer<QWidget>(mainWindow)] { RunSpellingOptions(window); });
    // Static, so that registering again adds no second save.
    static bool savesAtQuit = false;
    if (!savesAtQuit) {
        savesAtQuit = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { SaveSpellingOptions(); });
    }
}
