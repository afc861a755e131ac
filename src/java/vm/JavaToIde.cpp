/*
 * Provides the native methods through which Java code runs script functions and writes to the
 * output panel. RegisterNatives ties two small forwarding functions to the Java helper classes,
 * and these pass each call on to ScriptCallback or WriteBytes. Both check g_closed before they
 * hand anything to the rest of the program, so Close must come before the parts they use are torn
 * down.
 */
#include "java/vm/JavaToIde.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptCallRecords.h"
#include "java/vm/JniValues.h"

#include <atomic>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Atomic because the thread that closes the program sets it while Java threads read it.
std::atomic<bool> g_closed { false };
const CJavaClassCache* g_cache = nullptr; // set once before any native can run

jobject JNICALL NativeCall(JNIEnv* env, jclass, jstring path, jstring function, jobjectArray arguments)
{
    return CJavaToQz_ide::ScriptCallback(env, path, function, arguments);
}

void JNICALL NativeWriteBytes(JNIEnv* env, jclass, jbyteArray bytes, jint offset, jint length)
{
    CJavaToQz_ide::WriteBytes(env, bytes, offset, length);
}

bool Register(JNIEnv* env, const char* className, const JNINativeMethod& method)
{
    const jclass type = env->FindClass(className);
    if (!type) {
        CheckJavaException(env);
        return false;
    }
    const bool registered = env->RegisterNatives(type, &method, 1) == JNI_OK;
    CheckJavaException(env);
    env->DeleteLocalRef(type);
    return registered;
}

} // namespace

bool CJavaToQz_ide::RegisterNatives(JNIEnv* env, const CJavaClassCache& cache)
{
    // Set before registration, since Java may call a native as soon as it is registered. Only the
    // address is kept, so the cache must outlive all such calls.
    g_cache = &cache;
    const JNINativeMethod call { const_cast<char*>("call"),
        const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
        reinterpret_cast<void*>(&NativeCall) };
    const JNINativeMethod write { const_cast<char*>("writeBytes"), const_cast<char*>("([BII)V"),
        reinterpret_cast<void*>(&NativeWriteBytes) };
    // Each registration has its own statement, so the second is attempted even when the first
    // fails.
    const bool script = Register(env, "com/brackwater/system/IDEScript", call);
    const bool output = Register(env, "com/brackwater/system/IDEOutputStream", write);
    return script && output;
}

void CJavaToQz_ide::Close() noexcept
{
    g_closed = true;
}

jobject CJavaToQz_ide::ScriptCallback(
    JNIEnv* env, jstring pathText, jstring functionText, jobjectArray arguments)
{
    QString path;
    QString function;
    JavaStringToCString(env, pathText, path);
    JavaStringToCString(env, functionText, function);
    if (g_closed || path.isEmpty() || function.isEmpty())
        return nullptr;
    ResolveScriptPath(path);
    CScriptFunctionCall call { path, function, {}, {}, false };
    const jsize count = arguments ? env->GetArrayLength(arguments) : 0;
    for (jsize i = 0; i < count; ++i) {
        const jobject element = env->GetObjectArrayElement(arguments, i);
        // Null elements are converted too, so the script sees every argument at its original
        // position.
        call.arguments.push_back(JavaObjectToVariant(*g_cache, env, element));
        if (element)
            env->DeleteLocalRef(element);
    }
    // The record lives in this stack frame and is passed by address, with its result read below,
    // so the message must be sent and waited for, not posted.
    if (!SendMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, LParam(&call))) {
        PostOutputText(
            u"Error in processing Script callback to "_s + function + u" in path \""_s + path + u"\"\r\n"_s,
            OUTPUT_APPEND_TEXT);
        return nullptr;
    }
    return VariantToJavaObject(*g_cache, env, call.result);
}

void CJavaToQz_ide::WriteBytes(JNIEnv* env, jbyteArray array, jint start, jint length)
{
    if (g_closed || !array)
        return;
    const jsize size = env->GetArrayLength(array);
    // Comparing with size - start avoids the overflow that start + length could cause. With a size
    // of 10 and a start of 8, a length of 2 passes, while 3 drops the whole write instead of
    // shortening it.
    if (start < 0 || length <= 0 || start > size || length > size - start)
        return;
    QByteArray bytes(length, Qt::Uninitialized);
    env->GetByteArrayRegion(array, start, length, reinterpret_cast<jbyte*>(bytes.data()));
    PostOutputText(QString::fromUtf8(bytes), OUTPUT_APPEND_STREAM);
}
