#pragma once

#include <QString>

class CJPDAConnection;

// Turns a command line in jdb's words ("stop at Cls:12", "stop in Cls.main",
// "step", "step up", "next", "cont", "run", "clear Cls:12") into the JDWP
// command that does the same and queues it on the connection. Texts are
// tested by their start, in that order, so "step up" is never a "step" and
// "stepper" is one. False for a text none of them starts (nothing queued).
bool QueueJdbCommand(CJPDAConnection& connection, const QString& text);
