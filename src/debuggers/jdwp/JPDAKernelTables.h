#pragma once

#include <istream>
#include <optional>
#include <string>
#include <sys/types.h>

// Readers of the two kernel tables a listening debugger consults to learn
// who connected: the TCP connection table (/proc/net/tcp) and a process's
// status (/proc/<pid>/stat). Their text is partly chosen by other
// processes (a process names itself), so it is read without trusting it.
// Any thread.

// A socket's row in the connection table.
struct CSocketRow {
    unsigned long inode = 0;
    uid_t owner = 0;
};

// The row whose local and remote ends are these, written as the table
// writes them ("0100007F:1F90"); the table's first line holds the column
// titles. None when no row has both.
std::optional<CSocketRow> FindSocketRow(
    std::istream& table, const std::string& local, const std::string& remote);

// The parent's process id in a process's status, or none when the text is
// not a status.
std::optional<pid_t> ParentInStat(std::istream& stat);
