#pragma once

#include "scripthost/ScriptHostLinks.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the shared controls' script handlers for real: a scratch Tools folder
// where the test writes `.script` files, the script engines, and a Host
// whose `output(text)` the handlers call to tell the test what ran.
class ControlsScriptScope {
public:
    ControlsScriptScope();
    ~ControlsScriptScope();

    // Writes a script into the scratch Tools folder and gives its path.
    QString WriteScript(const QString& name, const QByteArray& text);
    static QStringList TakeOutputs();

private:
    QTemporaryDir m_tools;
    QString m_previousTools;
    const CScriptHostLinks m_previousLinks = ScriptHostLinks();
};
