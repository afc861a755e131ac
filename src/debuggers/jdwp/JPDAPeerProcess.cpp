#include "debuggers/jdwp/JPDAPeerProcess.h"

#include "debuggers/jdwp/JPDAKernelTables.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// An IPv4 address and port as the kernel's connection table writes them:
// the address word in hex as it lies in memory, the port in hex.
std::string TableAddress(const sockaddr_in& address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", unsigned(address.sin_addr.s_addr), ntohs(address.sin_port));
    return text;
}

// The row of the peer's own socket of a loopback connection: its local end
// is our remote end and back.
std::optional<CSocketRow> PeerSocketRow(int socket)
{
    sockaddr_in own {};
    sockaddr_in peer {};
    socklen_t ownLength = sizeof own;
    socklen_t peerLength = sizeof peer;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0
        || getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0
        || own.sin_family != AF_INET || peer.sin_family != AF_INET)
        return std::nullopt;
    std::ifstream table("/proc/net/tcp");
    const std::optional<CSocketRow> row = FindSocketRow(table, TableAddress(peer), TableAddress(own));
    if (!row || row->inode == 0)
        return std::nullopt; // gone, or a socket in no process's hands
    return row;
}

// The parent of every process that can be read, by process id.
std::multimap<pid_t, pid_t> ChildrenByParent()
{
    std::multimap<pid_t, pid_t> children;
    DIR* processes = opendir("/proc");
    if (!processes)
        return children;
    while (const dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        if (const std::optional<pid_t> parent = ParentInStat(stat))
            children.emplace(*parent, pid_t(pid));
    }
    closedir(processes);
    return children;
}

std::vector<pid_t> ProcessTree(pid_t root)
{
    const std::multimap<pid_t, pid_t> children = ChildrenByParent();
    std::vector<pid_t> tree { root };
    for (std::size_t next = 0; next < tree.size(); ++next) {
        const auto [first, last] = children.equal_range(tree[next]);
        for (auto child = first; child != last; ++child)
            tree.push_back(child->second);
    }
    return tree;
}

bool HoldsSocket(pid_t pid, unsigned long inode)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* descriptors = opendir(folder.c_str());
    if (!descriptors)
        return false;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    bool found = false;
    while (const dirent* entry = readdir(descriptors)) {
        char target[64];
        const ssize_t length = readlink((folder + '/' + entry->d_name).c_str(), target, sizeof target);
        if (length > 0 && std::string(target, std::size_t(length)) == wanted) {
            found = true;
            break;
        }
    }
    closedir(descriptors);
    return found;
}

} // namespace

bool IsPeerInProcessTree(int socket, pid_t root)
{
    const std::optional<CSocketRow> peer = root > 0 ? PeerSocketRow(socket) : std::nullopt;
    if (!peer)
        return false;
    for (const pid_t pid : ProcessTree(root)) {
        if (HoldsSocket(pid, peer->inode))
            return true;
    }
    return false;
}

bool IsPeerOwnedByUser(int socket, uid_t user)
{
    const std::optional<CSocketRow> peer = PeerSocketRow(socket);
    return peer && peer->owner == user;
}
