#pragma once

#include <QString>
#include <optional>

// The package a folder of Java sources stands for, read from the package
// statements of its ".java" files. Reads the disk only: any thread.

struct CDefaultJavaPackage {
    QString name; // dotted
    QString sourceFile; // the source whose package statement gave it
};

// The package of a folder: the package of its first ".java" file that
// declares one; else, searching the folders below it depth first, the part
// of the first package found there that the folder's own path ends with
// (for /src/com/acme over /src/com/acme/util/A.java of com.acme.util:
// com.acme). None when nothing matches. A folder of three characters or
// fewer (a root) is searched only itself.
std::optional<CDefaultJavaPackage> GetDefaultJavaPackage(const QString& folder);
