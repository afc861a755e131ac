#pragma once

#include "app/JavaCompile.h"

class CSourceEdit;

// Debug for a Java file: its classes are compiled with line and variable
// tables (see CompileJavaFile; an error stops here), then the shipped start
// script runs the file's class under the JDK debugger tool given: over
// JDWP, listening on a loopback port for the program's agent, or by driving
// the tool (jdb) itself. User-interface thread.

enum class JavaDebugMode { Jdwp, Jdb };

void DebugJavaFile(CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& debugTool,
    JavaDebugMode mode = JavaDebugMode::Jdwp);

// Stop Debugging: the JDK debugger session that the start script published
// as the global "Debugger" ends together with its program (see
// CXJDKDebugger::StopSession); its cleanup script then takes the
// program-counter mark and the panel away and withdraws the global. True
// while such a session runs.
bool IsJavaDebugSessionRunning();
void StopJavaDebugSession();

// Debug in the "MSJ Debugger": the file compiled as above, its class runs
// under the VM debug session with the Java VM given, the source root
// searched for each stop's source file.
void DebugJavaFileInMSJDebugger(
    CSourceEdit& view, const CJavaToolCommand& compiler, const CJavaToolCommand& java);
