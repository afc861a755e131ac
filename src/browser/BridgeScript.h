#pragma once

#include <QString>

// The page side of `window.external`: a script put into the main frame of a
// trusted page before any of the page's own scripts run. It replaces
// `window.external` with an object whose members reach the program
// synchronously through the page's prompt hook, each call carrying the
// document's key. The key is held inside the script, out of reach of other
// frames; a document without it gets nothing from the program.
QString BridgeScriptSource(const QString& key);

// The text every bridge call begins with, before the key.
QString BridgeCallMarker();
