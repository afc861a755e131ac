#pragma once

#include <QString>

class QProcess;

namespace testsupport {

// Runs the tests that `filter` selects in a second run of this test binary
// on an X server of its own: Xvfb, started on a free display and stopped
// afterwards, with the xcb platform and the environment variable
// `sideVariable` set so that those tests know they are the second run (and
// skip in the first). Expects exactly one test to run there and pass; skips
// where Xvfb is not installed, and in the second run itself.
void ExpectPassOnOwnXServer(const QString& filter, const char* sideVariable);

// Ends a process a test started (terminate, then kill) and waits for it.
void StopProcess(QProcess& process);

} // namespace testsupport
