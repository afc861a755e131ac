#pragma once

#include <QString>

namespace platform::inet {

// The error numbers the network layer reports. Scripts and stored texts
// branch on them, so they keep the values the program has always shown.
inline constexpr int ErrorTimeout = 12002;
inline constexpr int ErrorExtended = 12003; // the server refused; its reply says why
inline constexpr int ErrorNameNotResolved = 12007;
inline constexpr int ErrorIncorrectUserName = 12013;
inline constexpr int ErrorIncorrectPassword = 12014;
inline constexpr int ErrorOperationCancelled = 12017;
inline constexpr int ErrorCannotConnect = 12029;
inline constexpr int ErrorConnectionAborted = 12030;
inline constexpr int ErrorProtocol = 12152; // a reply that is not of the protocol's form
inline constexpr int ErrorFtpDropped = 12111;

// A failure of one exchange: its number and a sentence for a person.
struct InetError {
    int code = 0;
    QString text;
};

} // namespace platform::inet
