#pragma once

#include "browser/BrowserVariant.h"

#include <QUrl>

// Which page addresses are trusted: only a trusted page gets the external
// object (the program's script objects) and the relaxed engine settings.
// A file: page is trusted when its folder is one of the program's own folders
// or one the user trusted (the folder decisions of CFolderTrust, never asked
// here); the web edit and visual editor pages may also be granted by the
// "onGrantUrlSecurityRequest" event script. Every other address, remote pages
// and the program's "code:" addresses among them, is untrusted. UI thread only.
bool IsTrustedPageAddress(const QUrl& address, BrowserVariant variant);

// Whether a local page the program opens as one of its own (an editor page, a
// script's dialog or panel) may reach the program: true where it is trusted;
// for a page from any other folder the user is asked once whether that
// folder's scripts may run, and the answer is kept for the folder.
bool AskToTrustLocalPage(const QString& path, BrowserVariant variant);

// True for a non-empty text that begins with "http://" or "file://", without
// regard to case: an address the viewer loads itself rather than a computed page.
bool IsWebOrFileUrl(const QString& text);
