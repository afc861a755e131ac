#include "app/IdeApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // No shared OpenGL context is asked for here: the browser engine's
    // library makes it when it is first opened (base/BrowserModule).
    QApplication application(argc, argv);
    CIdeApp ideApp;
    if (!ideApp.InitInstance(QApplication::arguments().mid(1)))
        return ideApp.ExitInstance(ideApp.StartupExitCode());
    return ideApp.ExitInstance(QApplication::exec());
}
