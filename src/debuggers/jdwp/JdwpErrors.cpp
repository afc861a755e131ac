/*
 * Translates the numeric error codes of the debug protocol into their symbolic names by searching
 * a constant table, with a numbered text for codes the table lacks.
 */
#include "debuggers/jdwp/JdwpErrors.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The name points at a string literal, which lives as long as the program, so entries own nothing.
struct NamedError {
    int code;
    const char16_t* name;
};

// The array's size is deduced from the entries, so a new one needs no count changed. The codes
// have gaps, such as 14 to 20 and 115 to 500, which is why each entry carries its code and the
// position means nothing.
constexpr std::array ErrorNames {
    NamedError { 0, u"NONE" },
    NamedError { 10, u"INVALID_THREAD" },
    NamedError { 11, u"INVALID_THREAD_GROUP" },
    NamedError { 12, u"INVALID_PRIORITY" },
    NamedError { 13, u"THREAD_NOT_SUSPENDED" },
    NamedError { 14, u"THREAD_SUSPENDED" },
    NamedError { 20, u"INVALID_OBJECT" },
    NamedError { 21, u"INVALID_CLASS" },
    NamedError { 22, u"CLASS_NOT_PREPARED" },
    NamedError { 23, u"INVALID_METHODID" },
    NamedError { 24, u"INVALID_LOCATION" },
    NamedError { 25, u"INVALID_FIELDID" },
    NamedError { 30, u"INVALID_FRAMEID" },
    NamedError { 31, u"NO_MORE_FRAMES" },
    NamedError { 32, u"OPAQUE_FRAME" },
    NamedError { 33, u"NOT_CURRENT_FRAME" },
    NamedError { 34, u"TYPE_MISMATCH" },
    NamedError { 35, u"INVALID_SLOT" },
    NamedError { 40, u"DUPLICATE" },
    NamedError { 41, u"NOT_FOUND" },
    NamedError { 50, u"INVALID_MONITOR" },
    NamedError { 51, u"NOT_MONITOR_OWNER" },
    NamedError { 52, u"INTERRUPT" },
    NamedError { 60, u"INVALID_CLASS_FORMAT" },
    NamedError { 61, u"CIRCULAR_CLASS_DEFINITION" },
    NamedError { 62, u"FAILS_VERIFICATION" },
    NamedError { 63, u"ADD_METHOD_NOT_IMPLEMENTED" },
    NamedError { 64, u"SCHEMA_CHANGE_NOT_IMPLEMENTED" },
    NamedError { 65, u"INVALID_TYPESTATE" },
    NamedError { 99, u"NOT_IMPLEMENTED" },
    NamedError { 100, u"NULL_POINTER" },
    NamedError { 101, u"ABSENT_INFORMATION" },
    NamedError { 102, u"INVALID_EVENT_TYPE" },
    NamedError { 103, u"ILLEGAL_ARGUMENT" },
    NamedError { 110, u"OUT_OF_MEMORY" },
    NamedError { 111, u"ACCESS_DENIED" },
    NamedError { 112, u"VM_DEAD" },
    NamedError { 113, u"INTERNAL" },
    NamedError { 115, u"UNATTACHED_THREAD" },
    NamedError { 500, u"INVALID_TAG" },
    NamedError { 502, u"ALREADY_INVOKING" },
    NamedError { 503, u"INVALID_INDEX" },
    NamedError { 504, u"INVALID_LENGTH" },
    NamedError { 506, u"INVALID_STRING" },
    NamedError { 507, u"INVALID_CLASS_LOADER" },
    NamedError { 508, u"INVALID_ARRAY" },
    NamedError { 509, u"TRANSPORT_LOAD" },
    NamedError { 510, u"TRANSPORT_INIT" },
    NamedError { 511, u"NATIVE_METHOD" },
    NamedError { 512, u"INVALID_COUNT" },
};

} // namespace

// Returns the name of the first entry with the code, so codes should stay unique in the table: 13
// gives "THREAD_NOT_SUSPENDED". The text is copied into a new QString.
QString GetErrorName(int code)
{
    for (const NamedError& entry : ErrorNames) {
        if (entry.code == code)
            return QString::fromUtf16(entry.name);
    }
    // Reached for any code without an entry, negative ones included, so the caller gets a text
    // that is not empty: 505 gives "Unknown error 505".
    return u"Unknown error %1"_s.arg(code);
}
