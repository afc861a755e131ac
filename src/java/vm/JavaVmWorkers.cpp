/*
 * Carries out one Java request on a thread already attached to the VM. RunJavaVmRequest picks the
 * work by the request's kind: classes are loaded and unloaded through the cached helper loader
 * class, and a method call loads its class first, then looks the method up and builds its argument
 * array. Outcomes become script values and are posted to the user-interface thread, so nothing
 * here runs a script itself. Java exceptions stay pending on the thread until cleared, so
 * CheckJavaException has to follow a call into Java before further ordinary JNI calls.
 */
#include "java/vm/JavaVmWorkers.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptCallRecords.h"
#include "java/vm/JavaVm.h"
#include "java/vm/JniValues.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The length is passed explicitly, so an empty text and one with embedded zero characters both
// arrive whole; QString and jchar share 16-bit UTF-16 units. The caller owns the local reference
// returned.
jstring NewJavaString(JNIEnv* env, const QString& text)
{
    return env->NewString(reinterpret_cast<const jchar*>(text.utf16()), jsize(text.size()));
}

// The class IDEClassLoader.load gives for the name (a local reference),
// null on any failure.
jclass LoadJavaClass(JNIEnv* env, const CJavaClassCache& cache, const QString& className)
{
    const jstring name = NewJavaString(env, className);
    jclass result
        = static_cast<jclass>(env->CallStaticObjectMethod(cache.classLoaderClass, cache.loadClass, name));
    // Deleting a local reference is one of the few JNI calls permitted while an exception is
    // pending, so it may come before the check.
    env->DeleteLocalRef(name);
    if (CheckJavaException(env) && result) {
        env->DeleteLocalRef(result);
        result = nullptr;
    }
    return result;
}

// Nothing is returned: an exception from the loader is described and cleared, and the caller goes
// on as after a normal unload.
void UnloadJavaClass(JNIEnv* env, const CJavaClassCache& cache, const QString& className)
{
    const jstring name = NewJavaString(env, className);
    env->CallStaticVoidMethod(cache.classLoaderClass, cache.unloadClass, name);
    env->DeleteLocalRef(name);
    CheckJavaException(env);
}

// Posts the value as the single argument of the named script function. Without a result script the
// value is dropped, which is the normal case for a request that wants no answer.
void DeliverResult(const CJavaVmRequest& request, Variant value)
{
    if (request.resultScript.isEmpty())
        return;
    const QString function = request.resultFunction.isEmpty() ? u"OnResult"_s : request.resultFunction;
    // Posted: the script runs on the user-interface thread once it is free;
    // while the program closes the record is dropped and nothing runs.
    PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0,
        MakeRecord(CScriptFunctionCall { request.resultScript, function, { std::move(value) }, {}, true }));
}

// Builds the String[] for a main method. The elements start as the empty string and are then
// replaced in order, and an empty list gives an array of length zero, not null.
jobjectArray StringArray(JNIEnv* env, const CJavaClassCache& cache, const QStringList& texts)
{
    const jstring empty = NewJavaString(env, QString());
    const jobjectArray array = env->NewObjectArray(jsize(texts.size()), cache.stringClass, empty);
    env->DeleteLocalRef(empty);
    for (jsize i = 0; array && i < jsize(texts.size()); ++i) {
        const jstring text = NewJavaString(env, texts[i]);
        env->SetObjectArrayElement(array, i, text);
        // Released in each round: local references otherwise pile up on an attached thread until
        // it detaches, and a long argument list would hold one for each text.
        env->DeleteLocalRef(text);
    }
    return array;
}

// Builds the Object[] for an object method. The array starts filled with null, so a value that has
// no Java counterpart leaves null in its own place and the later arguments keep their positions.
jobjectArray ObjectArray(JNIEnv* env, const CJavaClassCache& cache, const std::vector<Variant>& values)
{
    const jobjectArray array = env->NewObjectArray(jsize(values.size()), cache.objectClass, nullptr);
    for (jsize i = 0; array && i < jsize(values.size()); ++i) {
        if (const jobject value = VariantToJavaObject(cache, env, values[std::size_t(i)])) {
            env->SetObjectArrayElement(array, i, value);
            env->DeleteLocalRef(value);
        }
    }
    return array;
}

// Calls the method on this thread and returns only when the Java code does. Just the object form
// delivers a result; a main method returns nothing, so its request ends silently even when a
// result script is named.
void RunStaticMethod(JNIEnv* env, const CJavaClassCache& cache, const CJavaVmRequest& request)
{
    const jclass type = LoadJavaClass(env, cache, request.className);
    if (!type)
        return; // the loader said why; nothing is called and no result comes
    const bool main = request.kind == CJavaVmRequest::Kind::RunMainMethod;
    const QByteArray name = main ? "main"_ba : request.methodName.toUtf8();
    // The signature is part of the lookup: main must take String[] and return void, any other
    // method must take one Object[] and return Object. A method with the right name but, say, an
    // int parameter is not found.
    const jmethodID method = env->GetStaticMethodID(
        type, name.constData(), main ? "([Ljava/lang/String;)V" : "([Ljava/lang/Object;)Ljava/lang/Object;");
    if (!method || CheckJavaException(env)) {
        env->DeleteLocalRef(type);
        return;
    }
    if (main) {
        const jobjectArray arguments = StringArray(env, cache, request.stringArguments);
        env->CallStaticVoidMethod(type, method, arguments);
        CheckJavaException(env);
        env->DeleteLocalRef(arguments);
    } else {
        const jobjectArray arguments = ObjectArray(env, cache, request.valueArguments);
        const jobject result = env->CallStaticObjectMethod(type, method, arguments);
        // Cleared before the conversion, which makes JNI calls of its own that must not run with
        // an exception pending.
        CheckJavaException(env);
        // Delivered even when the method returned null, so the script function is still called,
        // with an empty value.
        DeliverResult(request, JavaObjectToVariant(cache, env, result));
        if (result)
            env->DeleteLocalRef(result);
        env->DeleteLocalRef(arguments);
    }
    env->DeleteLocalRef(type);
}

} // namespace

// Both streams write through the same IDEOutputStream object but each gets its own PrintStream
// around it. If a class or constructor is not found, the function returns before either field is
// touched.
void RedirectJavaOutput(JNIEnv* env)
{
    const jclass streamClass = env->FindClass("com/brackwater/system/IDEOutputStream");
    const jclass printClass = env->FindClass("java/io/PrintStream");
    const jclass systemClass = env->FindClass("java/lang/System");
    if (CheckJavaException(env) || !streamClass || !printClass || !systemClass)
        return;
    const jmethodID streamInit = env->GetMethodID(streamClass, "<init>", "()V");
    const jmethodID printInit
        = env->GetMethodID(printClass, "<init>", "(Ljava/io/OutputStream;ZLjava/lang/String;)V");
    if (CheckJavaException(env) || !streamInit || !printInit)
        return;
    const jobject stream = env->NewObject(streamClass, streamInit);
    const jstring encoding = env->NewStringUTF("UTF-8");
    for (const char* field : { "out", "err" }) {
        // JNI_TRUE switches on automatic flushing, so a println reaches the underlying stream
        // without an explicit flush by the Java code.
        const jobject print = env->NewObject(printClass, printInit, stream, JNI_TRUE, encoding);
        const jfieldID target = env->GetStaticFieldID(systemClass, field, "Ljava/io/PrintStream;");
        // JNI can store into System.out and System.err although Java declares them final; plain
        // Java code would have to use System.setOut and System.setErr.
        if (print && target)
            env->SetStaticObjectField(systemClass, target, print);
        CheckJavaException(env);
        if (print)
            env->DeleteLocalRef(print);
    }
    env->DeleteLocalRef(encoding);
    env->DeleteLocalRef(stream);
    env->DeleteLocalRef(systemClass);
    env->DeleteLocalRef(printClass);
    env->DeleteLocalRef(streamClass);
}

// Uses the class and method already held in the cache, so no lookup is needed for a collection.
void CollectJavaGarbage(JNIEnv* env, const CJavaClassCache& cache)
{
    env->CallStaticVoidMethod(cache.systemClass, cache.collectGarbage);
    CheckJavaException(env);
}

bool RunJavaVmRequest(JNIEnv* env, const CJavaClassCache& cache, const CJavaVmRequest& request)
{
    switch (request.kind) {
    case CJavaVmRequest::Kind::LoadClass: {
        const jclass type = LoadJavaClass(env, cache, request.className);
        // A load request answers in both cases: true when the class came back, false when it did
        // not. A method request whose class fails to load delivers nothing.
        DeliverResult(request, Variant(type != nullptr));
        if (type)
            env->DeleteLocalRef(type);
        return false;
    }
    case CJavaVmRequest::Kind::UnloadClass:
        UnloadJavaClass(env, cache, request.className);
        // The empty value only tells the script that the unload attempt is over; it comes after a
        // loader exception too.
        DeliverResult(request, Variant());
        return true;
    case CJavaVmRequest::Kind::RunMainMethod:
    case CJavaVmRequest::Kind::RunObjectMethod:
        RunStaticMethod(env, cache, request);
        // Asks for a collection even when the class or method was not found, since RunStaticMethod
        // does not report how far it came.
        return true;
    }
    return false;
}
