#pragma once

#include <QString>

// The text a toString() dump writes: the heading on a line of its own, then
// the result. A result holding "[" is laid out one element a line, each
// bracket level one tab further in, so that collections stay readable.
QString ToStringDumpText(const QString& heading, const QString& result);
