#include "debuggers/jdwp/JPDAKernelTables.h"

#include <sstream>

std::optional<CSocketRow> FindSocketRow(
    std::istream& table, const std::string& local, const std::string& remote)
{
    std::string line;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::string slot, rowLocal, rowRemote, state, queues, timer, retransmits, timeout;
        CSocketRow read;
        row >> slot >> rowLocal >> rowRemote >> state >> queues >> timer >> retransmits >> read.owner
            >> timeout >> read.inode;
        if (row && rowLocal == local && rowRemote == remote)
            return read;
    }
    return std::nullopt;
}

std::optional<pid_t> ParentInStat(std::istream& stat)
{
    // The whole text, not its first line: the command name in parentheses
    // is the process's own choice and may hold ')', line ends and any other
    // byte, so only the last ')' ends it. A failed read (the process ended
    // meanwhile) leaves the text without one.
    std::ostringstream whole;
    whole << stat.rdbuf();
    const std::string text = whole.str();
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream rest(text.substr(nameEnd + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent)
        return parent;
    return std::nullopt;
}
