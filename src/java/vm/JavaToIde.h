#pragma once

#include <jni.h>

struct CJavaClassCache;

// The program's side of the scripts' Java code: the native methods of the
// helper classes (com.brackwater.system.IDEScript.call and the output
// stream's writeBytes), registered with the VM when it starts. They run on
// whatever Java thread calls them: a script call blocks that thread until
// the user-interface thread has run the script function; output is queued
// for the output panel. Once the program closes they do nothing, so a Java
// thread still running at exit cannot reach what is going away.
class CJavaToQz_ide {
public:
    // Registers the natives; false (with the Java exception described) when
    // a helper class is missing from the VM's class path.
    static bool RegisterNatives(JNIEnv* env, const CJavaClassCache& cache);
    // Called at exit: the natives do nothing afterwards.
    static void Close() noexcept;

    // Runs a script file's function with the arguments (strings, Integers,
    // Booleans; anything else arrives as an empty value) and returns its
    // result as a Java object; null when the call failed, after a line in
    // the output panel.
    static jobject ScriptCallback(JNIEnv* env, jstring path, jstring function, jobjectArray arguments);
    // Writes bytes (UTF-8) of a Java byte array to the output panel as a stream.
    static void WriteBytes(JNIEnv* env, jbyteArray array, jint start, jint length);
};
