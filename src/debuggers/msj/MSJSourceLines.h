#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// How the VM debug session ties the VM's code positions to source lines:
// the source file of a class in the session's source folders, the line of
// a code position, the range of code a line step runs over, and the code
// positions where the breakpoints of a source file go. Line tables are
// read whole and ordered by code position, so the last line of a method
// counts and a position inside a line belongs to that line. Any thread.

// The ".java" file of the class in the first folder that has it: the dotted
// name becomes a path below the folder, and a nested class ("Outer$Inner")
// is looked for in its outermost class's file. Nothing for a name that
// starts with a drive letter, an empty name, or no folder that has the file.
std::optional<QString> FindMSJSourceFile(const QString& className, const QStringList& sourceFolders);
std::optional<QString> FindMSJSourceFile(IVmClassField& classField, const QStringList& sourceFolders);

// The method's line table ordered by code position; empty when it has none.
std::vector<CVmLineEntry> SortedLineTable(IVmMethodField& method);

// The 1-based line of the code position: that of the row with the greatest
// position not above it; line 1 when there is none.
int MSJLineForPosition(const std::vector<CVmLineEntry>& table, std::uint16_t codePosition);

// The code positions [start, end] a line step runs over from the position:
// from it to the last position before the next row, or to the last code
// position there can be (65535) when there is no next row, so that a step
// on a method's last line runs over all of its code. Nothing when no row is
// at or before the position.
std::optional<std::pair<std::uint16_t, std::uint16_t>> LineStepRange(
    const std::vector<CVmLineEntry>& table, std::uint16_t codePosition);

// The code position of the first code of the line or, when the line has
// none, of the nearest later line that has. Nothing when no row is at or
// after the line.
std::optional<std::uint16_t> CodePositionForLine(const std::vector<CVmLineEntry>& table, int line);

// Whether the method's rows span the line (from its first to its last line).
bool MethodSpansLine(const std::vector<CVmLineEntry>& table, int line);
