#include "app/IdeApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The browser views' engine shares its rendering contexts with the
    // application's, which must be asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    CIdeApp ideApp;
    if (!ideApp.InitInstance(QApplication::arguments().mid(1)))
        return ideApp.ExitInstance(ideApp.StartupExitCode());
    return ideApp.ExitInstance(QApplication::exec());
}
