#pragma once

#include <QString>

class CLumenView;
namespace platform {
class Variant;
}

// Opening addresses in the program's HTML viewer windows. UI thread only.

// Shows an address in the help view: the last viewer window of the help
// template is reused (a new one opens when there is none or Ctrl is held),
// navigates to `full` (`base` is its page without the fragment) and is
// activated. Null when no viewer window could be had.
CLumenView* OpenInLumenView(const QString& base, const QString& full);

// Opens a page in a viewer window of its own (File > Open Web Browser,
// generated pages), recording the step when a keystroke macro is being
// recorded. A file that an editor has open shows in a window of that
// document instead, with its text as it stands, following every edit. `parameters`, when given, are the
// values the page reads as `window.external.parameters`. Null when no viewer window could be had.
CLumenView* OpenWebBrowserPage(const QString& address, const platform::Variant* parameters = nullptr);

// Help > Help Topic: brings the open help view forward, or shows the
// documents folder's "Index.html" once the help overview script has brought it
// up to date (and answered true).
void ShowHelpOverview();

// Help > Getting Started: the program's getting-started page, when it is installed.
void ShowGettingStarted();
