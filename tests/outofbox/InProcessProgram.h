#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder for a program started in this test process: a temporary
// folder holding a copy of the shipped Ide data and of the build's Tools and
// Documents under "prog", with a home and XDG folders of its own, so that the
// program runs on what a new user gets and leaves nothing behind.
class InProcessProgramFolder {
public:
    InProcessProgramFolder();
    QString Root() const { return m_root.path(); }
    QString Program() const { return m_root.path() + QStringLiteral("/prog"); }
    // Makes this the program folder; after the application object is made,
    // which publishes the folder of the executable.
    void Publish() const;

private:
    QTemporaryDir m_root;
};
