#pragma once

class QUrl;

namespace platform {

// Hands an address (a web page, a mail address, a local file) to the
// desktop's opener, the user's browser or mail program. When no program on
// the machine can open it, a message box says so and names the address, so
// that a command never does nothing without a word. False then. UI thread.
bool OpenAddress(const QUrl& address);

} // namespace platform
