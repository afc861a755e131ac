#pragma once

#include <jni.h>

struct CJavaClassCache;
struct CJavaVmRequest;

// Sets System.out and System.err to print (UTF-8) into one IDEOutputStream,
// whose flushes reach the output panel. Exceptions are described and cleared.
void RedirectJavaOutput(JNIEnv* env);

// Carries out one request on the calling thread, which is attached to the
// VM: loads or unloads the class through IDEClassLoader, or calls its static
// method; delivers the result when a result script is named. Java
// exceptions are described in the output panel and cleared. True when the
// garbage should be collected afterwards (after unloading and after a call).
bool RunJavaVmRequest(JNIEnv* env, const CJavaClassCache& cache, const CJavaVmRequest& request);

// Runs System.gc().
void CollectJavaGarbage(JNIEnv* env, const CJavaClassCache& cache);
