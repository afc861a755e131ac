#pragma once

#include <QString>

class CSourceEdit;

// Debug for a Java file: its classes are compiled with line and variable
// tables into its source root by the compiler given (its messages go to the
// output panel, and an error stops here), then the shipped start script runs
// the file's class under the JDK debugger tool given: over JDWP, listening on
// a loopback port for the program's agent, or by driving the tool (jdb)
// itself. User-interface thread.

enum class JavaDebugMode { Jdwp, Jdb };

// One JDK tool as the user configured it. The options and the parameters are
// command-line text, split into arguments as command lines are (blanks
// separate, double quotes group), never handed to a shell: the options come
// right after the tool, the parameters after the Java program's class.
struct CJavaToolCommand {
    QString path;
    QString options;
    QString parameters; // of the Java program the tool runs
};

// True when the view is a source editor of a Java file that is on disk.
bool CanDebugJavaFile(const CSourceEdit* view);
void DebugJavaFile(CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& debugTool,
    JavaDebugMode mode = JavaDebugMode::Jdwp);

// Saves the view's Java file when it is modified and compiles it as above;
// false when that failed or another compile for debugging still runs.
bool CompileForDebugging(CSourceEdit& view, const CJavaToolCommand& compiler);

// Debug in the "MSJ Debugger": the file compiled as above, its class runs
// under the VM debug session with the Java VM given, the source root
// searched for each stop's source file.
void DebugJavaFileInMSJDebugger(
    CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& java);
