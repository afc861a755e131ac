#pragma once

#include <QString>
#include <QStringView>

// The page side of `window.external`: a script put into the main frame of a
// trusted page before any of the page's own scripts run. It replaces
// `window.external` with an object whose members reach the program
// synchronously through the page's prompt hook, each call carrying the
// document's key. The key is held inside the script, out of reach of other
// frames; a document without it gets nothing from the program.
QString BridgeScriptSource(const QString& key);

// The text every bridge call begins with, before the key.
QString BridgeCallMarker();

// The page's hook through which the program calls the page's functions.
inline constexpr QStringView BridgeHookName()
{
    return u"__tavelinProgramCall";
}
// Script that hands the hook one request with the document's key; its value
// is the hook's JSON answer ({"v": value}, {"n": 1} for no such function, or
// {"x": {"n": number, "d": text}}), or null for a wrong key.
QString BridgeHookCall(const QString& key, const QString& request);
