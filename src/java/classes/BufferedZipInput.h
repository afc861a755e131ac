#pragma once

#include <QString>

// Opens a zip archive for minizip with reads served from a window of the
// file kept in memory. minizip reads a central directory as thousands of
// small seeks and reads; through stdio each of them is a system call, since
// a seek drops the stream's buffer (a JDK module holds some seven thousand
// entries). Here a seek inside the window costs nothing, and the window
// moves on in large steps. The file is read, never mapped: an archive that
// another program rewrites meanwhile gives a damaged read, not a crash.
// Close the reader with unzClose. Null when the file cannot be opened or
// holds no zip archive. Any thread; each reader belongs to one thread at a
// time.
void* OpenBufferedZip(const QString& path);
