#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

// A script function to be called later on the user-interface thread with one
// argument: what a tree node's lazy definition and an info panel's tab change
// post to the main window as WM_IDE_INVOKE_CALLBACK, so that the function
// runs after the paint or the click that asked for it. The record holds a
// reference to the function and a copy of the argument; whoever ends up
// with it (the main window, or the hub when the post fails) frees both.
struct CScriptCallbackRecord {
    platform::DispatchPtr function;
    platform::Variant argument;
};

// Posts the call to the main window; false (and both let go at once) when
// there is no main window or it is shutting down.
bool PostScriptCallback(platform::DispatchPtr function, platform::Variant argument);
// What the main window does with the record: calls the function's default
// member with the argument. Failures of the script are the script's own
// (reported by its engine); nothing escapes. User-interface thread.
void RunScriptCallback(const CScriptCallbackRecord& record);
