#include "app/IdeApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CIdeApp ideApp;
    if (!ideApp.InitInstance(QApplication::arguments().mid(1)))
        return ideApp.ExitInstance(ideApp.StartupExitCode());
    return ideApp.ExitInstance(QApplication::exec());
}
