#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <vector>

// The records with which other threads hand script calls to the main window,
// which makes them on the user-interface thread. Posted records belong to
// the handler, which frees them; sent ones stay the sender's.

// WM_IDE_POST_APP_EVENT (posted): a named application event ("editor.saved"
// ...) for the scripts registered for it, with its argument.
struct CAppEventRecord {
    QString name;
    platform::Variant argument;
};

// WM_IDE_RUN_SCRIPT_FUNCTION: a function of a script file with its arguments
// in script order. Sent, the function runs in the path's cached script and
// the result comes back here; posted, a script site of its own runs the file
// and the function (nothing runs while the main window closes).
struct CScriptFunctionCall {
    QString path;
    QString function;
    std::vector<platform::Variant> arguments;
    platform::Variant result;
    bool posted = false;
};
