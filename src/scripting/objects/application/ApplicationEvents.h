#pragma once

#include "platform/automation/Variant.h"

#include <QString>

// The program-wide tables behind the Application object's events and
// notifications, and the scheduled calls' workers. Any thread: one lock
// guards the tables; scripts always run with no lock held.

// Runs OnNotify(name, value) of every script registered for the
// notification, in the order of registration. The list is copied first, so
// a script that unregisters itself (or another) while it is told is safe.
// User-interface thread.
void NotifyRegisteredScripts(const QString& name, const platform::Variant& value);
// Empties the event and notification tables and ends every scheduled call
// still waiting (none runs afterwards); scripting's clean-up.
void FreeScriptEventTables();
// Lets scheduled calls start again after FreeScriptEventTables (scripting starts).
void EnableScheduledCalls();
