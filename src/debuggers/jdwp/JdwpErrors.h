#pragma once

#include <QString>

// The name of a JDWP error code as the protocol's Error constants spell it,
// or "Unknown error N" for a code the debugger does not know.
QString GetErrorName(int code);
