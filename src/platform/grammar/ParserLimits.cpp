/*
 * Matches bison's message exactly; a translated or reworded text, or null, answers false.
 */
#include "platform/grammar/ParserLimits.h"

#include <cstring>

namespace platform::grammar {

bool IsStackFullMessage(const char* message) noexcept
{
    return message && std::strcmp(message, "memory exhausted") == 0;
}

} // namespace platform::grammar
