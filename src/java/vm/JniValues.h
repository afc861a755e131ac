#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <jni.h>

// The Java classes and methods through which Java objects and script values
// are converted, held as global references so that every Java thread may
// use one cache: made once on the VM's thread, kept until the process ends.
struct CJavaClassCache {
    jclass stringClass = nullptr;
    jclass objectClass = nullptr;
    jclass integerClass = nullptr;
    jclass booleanClass = nullptr;
    jmethodID integerInit = nullptr; // Integer.<init>(I)V
    jmethodID intValue = nullptr; // Integer.intValue()I
    jmethodID booleanValue = nullptr; // Boolean.booleanValue()Z
    jclass classLoaderClass = nullptr; // the helper com.brackwater.system.IDEClassLoader
    jmethodID loadClass = nullptr; // IDEClassLoader.load(String)Class
    jmethodID unloadClass = nullptr; // IDEClassLoader.unload(String)V
    jclass systemClass = nullptr;
    jmethodID collectGarbage = nullptr; // System.gc()V

    // Finds the classes and methods; false (nothing kept) when one is missing.
    bool Attach(JNIEnv* env);
};

// Describes a pending Java exception on the VM's error stream (the output
// panel) and clears it; whether there was one.
bool CheckJavaException(JNIEnv* env);

// The text of a Java string, converted from UTF-16 (empty for null); whether
// it is not empty.
bool JavaStringToCString(JNIEnv* env, jstring text, QString& out);
// A String, Integer or Boolean as a script value (exactly these classes);
// any other object, and null, as an empty value.
platform::Variant JavaObjectToVariant(const CJavaClassCache& cache, JNIEnv* env, jobject object);
// A script integer as an Integer, a text as a String; anything else as null.
// A new local reference.
jobject VariantToJavaObject(const CJavaClassCache& cache, JNIEnv* env, const platform::Variant& value);
