#pragma once

#include <jni.h>

struct CJavaClassCache;
struct CJavaVmRequest;

// Sets System.out and System.err to print (UTF-8) into one IDEOutputStream,
// whose flushes reach the output panel. Exceptions are described and cleared.
void RedirectJavaOutput(JNIEnv* env);

// Carries out one request on the calling thread, which it attaches to the
// VM as a daemon (so the VM never waits for it) and detaches at the end:
// loads or unloads the class through IDEClassLoader, or calls its static
// method; delivers the result when a result script is named; collects the
// garbage after unloading and after a call. Java exceptions are described in
// the output panel and cleared.
void RunJavaVmRequest(JavaVM* vm, const CJavaClassCache& cache, CJavaVmRequest request);
