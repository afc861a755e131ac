#pragma once

namespace platform {

// True while a message-box answerer is installed (see MessageBox.h): dialogs
// of the same kind as a box, such as notices, then go to it too, so that no
// window appears where nobody can press a button. Any thread.
bool HasMessageBoxAnswerer();

} // namespace platform
