#pragma once

#include <QString>
#include <optional>

// The dotted name of the package statement at the head of a Java source
// (after comments and annotations); none without one or when the file cannot
// be read. Reads the disk only: any thread.
std::optional<QString> ReadJavaPackageName(const QString& path);
