/*
 * Carries out requests to load, unload or call Java classes through JNI, and points Java's
 * standard output at the program. RunJavaVmRequest attaches the calling thread, picks the work by
 * the kind of request and detaches again. Calls first fetch their class through the helper class
 * loader, then convert the arguments, run the static method and post the result to a script. Local
 * references are released as the work goes along, and exceptions are checked between steps because
 * most JNI calls must not be made while one is pending.
 */
#include "java/scripting/JavaVmWorkers.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptCallRecords.h"
#include "java/scripting/JavaVm.h"
#include "java/scripting/JniValues.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr const char* ClassLoaderClass = "com/brackwater/system/IDEClassLoader";

jstring NewJavaString(JNIEnv* env, const QString& text)
{
    // A QString and a jchar array both hold UTF-16, so no conversion is needed. The length counts
    // code units: a character outside the basic plane counts as two.
    return env->NewString(reinterpret_cast<const jchar*>(text.utf16()), jsize(text.size()));
}

// Calls IDEClassLoader.load or unload with the class name: the class (a
// local reference) for load, null otherwise and on any failure.
jclass CallClassLoader(
    JNIEnv* env, const char* method, const char* descriptor, bool returnsClass, const QString& className)
{
    const jclass loader = env->FindClass(ClassLoaderClass);
    if (!loader) {
        // A failed FindClass leaves an exception pending, which has to be cleared before the
        // thread makes further JNI calls.
        CheckJavaException(env);
        return nullptr;
    }
    jclass result = nullptr;
    const jmethodID call = env->GetStaticMethodID(loader, method, descriptor);
    if (call && !CheckJavaException(env)) {
        const jstring name = NewJavaString(env, className);
        // The kind of call must agree with the descriptor's return type: Object for load, which
        // returns a Class, and Void for unload.
        if (returnsClass)
            result = static_cast<jclass>(env->CallStaticObjectMethod(loader, call, name));
        else
            env->CallStaticVoidMethod(loader, call, name);
        // DeleteLocalRef is among the few calls allowed with an exception pending, so the name can
        // be released before the check.
        env->DeleteLocalRef(name);
        if (CheckJavaException(env) && result) {
            env->DeleteLocalRef(result);
            result = nullptr;
        }
    } else {
        CheckJavaException(env);
    }
    env->DeleteLocalRef(loader);
    return result;
}

// The caller owns the local reference that comes back and must delete it; null means that the
// class could not be loaded.
jclass LoadJavaClass(JNIEnv* env, const QString& className)
{
    return CallClassLoader(env, "load", "(Ljava/lang/String;)Ljava/lang/Class;", true, className);
}

void UnloadJavaClass(JNIEnv* env, const QString& className)
{
    CallClassLoader(env, "unload", "(Ljava/lang/String;)V", false, className);
}

void CollectJavaGarbage(JNIEnv* env)
{
    const jclass system = env->FindClass("java/lang/System");
    if (!system) {
        CheckJavaException(env);
        return;
    }
    if (const jmethodID gc = env->GetStaticMethodID(system, "gc", "()V"))
        env->CallStaticVoidMethod(system, gc);
    CheckJavaException(env);
    env->DeleteLocalRef(system);
}

void DeliverResult(const CJavaVmRequest& request, Variant value)
{
    // Without a result script the value is dropped; with a script but no function name, OnResult
    // is called.
    if (request.resultScript.isEmpty())
        return;
    const QString function = request.resultFunction.isEmpty() ? u"OnResult"_s : request.resultFunction;
    // Posted: the script runs on the user-interface thread once it is free;
    // while the program closes the record is dropped and nothing runs.
    PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0,
        MakeRecord(CScriptFunctionCall { request.resultScript, function, { std::move(value) }, {}, true }));
}

jobjectArray StringArray(JNIEnv* env, const CJavaClassCache& cache, const QStringList& texts)
{
    const jstring empty = NewJavaString(env, QString());
    // NewObjectArray puts the empty string into every slot, so no element starts out as null.
    const jobjectArray array = env->NewObjectArray(jsize(texts.size()), cache.stringClass, empty);
    env->DeleteLocalRef(empty);
    for (jsize i = 0; array && i < jsize(texts.size()); ++i) {
        const jstring text = NewJavaString(env, texts[i]);
        env->SetObjectArrayElement(array, i, text);
        // Deleting each reference inside the loop keeps their number constant, however long the
        // list is.
        env->DeleteLocalRef(text);
    }
    return array;
}

jobjectArray ObjectArray(JNIEnv* env, const CJavaClassCache& cache, const std::vector<Variant>& values)
{
    const jobjectArray array = env->NewObjectArray(jsize(values.size()), cache.objectClass, nullptr);
    for (jsize i = 0; array && i < jsize(values.size()); ++i) {
        // A value that yields no Java object leaves its slot null, so the later arguments keep
        // their positions.
        if (const jobject value = VariantToJavaObject(cache, env, values[std::size_t(i)])) {
            env->SetObjectArrayElement(array, i, value);
            env->DeleteLocalRef(value);
        }
    }
    return array;
}

void RunStaticMethod(JNIEnv* env, const CJavaClassCache& cache, const CJavaVmRequest& request)
{
    const jclass type = LoadJavaClass(env, request.className);
    if (!type)
        return; // the loader said why; nothing is called and no result comes
    const bool main = request.kind == CJavaVmRequest::Kind::RunMainMethod;
    const QByteArray name = main ? "main"_ba : request.methodName.toUtf8();
    // The named method must be static and have exactly this signature: main takes a String array
    // and returns nothing, any other takes one Object array and returns an Object.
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
        // The exception is cleared before the result is converted, and delivery follows even when
        // the method threw, so a waiting result script still hears of the end.
        CheckJavaException(env);
        DeliverResult(request, JavaObjectToVariant(cache, env, result));
        if (result)
            env->DeleteLocalRef(result);
        env->DeleteLocalRef(arguments);
    }
    env->DeleteLocalRef(type);
}

} // namespace

void RedirectJavaOutput(JNIEnv* env)
{
    const jclass streamClass = env->FindClass("com/brackwater/system/IDEOutputStream");
    const jclass printClass = env->FindClass("java/io/PrintStream");
    const jclass systemClass = env->FindClass("java/lang/System");
    if (CheckJavaException(env) || !streamClass || !printClass || !systemClass)
        return;
    const jmethodID streamInit = env->GetMethodID(streamClass, "<init>", "()V");
    // The three parameters are the target stream, the automatic flush, which is switched on below,
    // and the name of the encoding.
    const jmethodID printInit
        = env->GetMethodID(printClass, "<init>", "(Ljava/io/OutputStream;ZLjava/lang/String;)V");
    if (CheckJavaException(env) || !streamInit || !printInit)
        return;
    const jobject stream = env->NewObject(streamClass, streamInit);
    const jstring encoding = env->NewStringUTF("UTF-8");
    // Both PrintStreams wrap the same stream object, so normal and error output reach it in the
    // order they are flushed.
    for (const char* field : { "out", "err" }) {
        const jobject print = env->NewObject(printClass, printInit, stream, JNI_TRUE, encoding);
        const jfieldID target = env->GetStaticFieldID(systemClass, field, "Ljava/io/PrintStream;");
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

void RunJavaVmRequest(JavaVM* vm, const CJavaClassCache& cache, CJavaVmRequest request)
{
    JNIEnv* env = nullptr;
    // The env pointer is valid on this thread only. If attaching fails, the request ends here and
    // no result is delivered.
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return;
    switch (request.kind) {
    case CJavaVmRequest::Kind::LoadClass: {
        const jclass type = LoadJavaClass(env, request.className);
        // The script gets true or false for whether the class was loaded, not the class itself.
        DeliverResult(request, Variant(type != nullptr));
        if (type)
            env->DeleteLocalRef(type);
        break;
    }
    case CJavaVmRequest::Kind::UnloadClass:
        UnloadJavaClass(env, request.className);
        // The result is posted before the collection starts, so its delivery does not wait for
        // that; the value is empty whether or not unloading worked.
        DeliverResult(request, Variant());
        CollectJavaGarbage(env);
        break;
    case CJavaVmRequest::Kind::RunMainMethod:
    case CJavaVmRequest::Kind::RunObjectMethod:
        RunStaticMethod(env, cache, request);
        CollectJavaGarbage(env);
        break;
    }
    // Each case must leave by break, not return, or the thread would stay attached.
    vm->DetachCurrentThread();
}
