#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <functional>

class CSourceEdit;

// Compiling the Java file of an editor with the compiler the user
// configured, as Compile, Run and Debug do it. The compiler runs through the
// tools' process launcher: a tracked job that Stop ends, its messages in the
// "Build" tab, while the user-interface thread goes on serving the user.
// User-interface thread.

// One JDK tool as the user configured it. The options and the parameters are
// command-line text, split into arguments as command lines are (blanks
// separate, double quotes group), never handed to a shell: the options come
// right after the tool, the parameters after the Java program's class.
struct CJavaToolCommand {
    QString path {};
    QString options {};
    QString parameters {}; // of the Java program the tool runs
};

// The tool as the shipped scripts take it: a map of its "path", "options"
// and "parameters".
platform::Variant JavaToolForScript(const CJavaToolCommand& tool);

// True when the view is a source editor of a Java file that is on disk.
bool IsJavaFileOnDisk(const CSourceEdit* view);

// The fully qualified name of the file's class: its package and its name.
QString JavaClassOfFile(const QString& file);

// True when the class file of the Java file in its source root is at least
// as new as the file.
bool IsJavaClassUpToDate(const QString& file);

enum class LineTables { Without, With };

// Saves the view's Java file when it is modified and compiles it, its
// classes going into its source root (with line and variable tables for a
// debugger). The "Build" tab is cleared first and gets javac's messages;
// when the compile fails it comes forward, so that Next Error leads through
// the errors. `done` runs later on this thread with whether the classes were
// made; not when the file could not be saved, or while another compile still
// runs (false is answered then).
bool CompileJavaFile(CSourceEdit& view, const CJavaToolCommand& compiler, LineTables tables,
    std::function<void(bool compiled)> done);
