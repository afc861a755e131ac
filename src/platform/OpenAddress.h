#pragma once

class QUrl;

namespace platform {

// Hands an address (a web page, a mail address, a local file) to the
// desktop's opener, xdg-open, which starts the user's browser or mail
// program. When the opener is missing, or ends saying that nothing could
// open the address, a message box says so and names the address, so that a
// command never does nothing without a word. That answer comes from the
// event loop once the opener has ended; an opener still running (one that
// waits for the browser it started) is never a failure. UI thread.
void OpenAddress(const QUrl& address);

} // namespace platform
