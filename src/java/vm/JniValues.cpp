/*
 * Converts values between scripts and Java and holds the Java classes and method ids needed for
 * that. Attach fills the cache and must succeed before the cache is used; afterwards the
 * conversions only read it. Both directions tell types apart by comparison and turn what they do
 * not know into an empty value or null instead of failing. CheckJavaException is the shared way to
 * end a pending exception.
 */
#include "java/vm/JniValues.h"

using namespace platform;

namespace {

// Turns the local reference of FindClass, valid only on the thread that made it, into a global
// one. Returns null with the exception cleared when the class is missing, so Attach can go on to
// the next class.
jclass GlobalClass(JNIEnv* env, const char* name)
{
    const jclass local = env->FindClass(name);
    if (!local) {
        CheckJavaException(env);
        return nullptr;
    }
    const auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

} // namespace

bool CJavaClassCache::Attach(JNIEnv* env)
{
    stringClass = GlobalClass(env, "java/lang/String");
    objectClass = GlobalClass(env, "java/lang/Object");
    integerClass = GlobalClass(env, "java/lang/Integer");
    booleanClass = GlobalClass(env, "java/lang/Boolean");
    classLoaderClass = GlobalClass(env, "com/brackwater/system/IDEClassLoader");
    systemClass = GlobalClass(env, "java/lang/System");
    if (!stringClass || !objectClass || !integerClass || !booleanClass || !classLoaderClass || !systemClass)
        return false;
    // Method ids stay valid only while their class is loaded; the global references taken above
    // keep it loaded.
    integerInit = env->GetMethodID(integerClass, "<init>", "(I)V");
    intValue = env->GetMethodID(integerClass, "intValue", "()I");
    booleanValue = env->GetMethodID(booleanClass, "booleanValue", "()Z");
    loadClass = env->GetStaticMethodID(classLoaderClass, "load", "(Ljava/lang/String;)Ljava/lang/Class;");
    unloadClass = env->GetStaticMethodID(classLoaderClass, "unload", "(Ljava/lang/String;)V");
    collectGarbage = env->GetStaticMethodID(systemClass, "gc", "()V");
    return !CheckJavaException(env) && integerInit && intValue && booleanValue && loadClass && unloadClass
        && collectGarbage;
}

// Call this straight after a call into Java, because most JNI functions must not be used while an
// exception is pending. The description comes first, as nothing is left to print once the
// exception is cleared.
bool CheckJavaException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

bool JavaStringToCString(JNIEnv* env, jstring text, QString& out)
{
    out.clear();
    if (!text)
        return false;
    // The length is needed because the characters from GetStringChars are not guaranteed to end
    // with a zero.
    const jsize length = env->GetStringLength(text);
    if (const jchar* characters = env->GetStringChars(text, nullptr)) {
        out = QString(reinterpret_cast<const QChar*>(characters), length);
        env->ReleaseStringChars(text, characters);
    }
    return !out.isEmpty();
}

Variant JavaObjectToVariant(const CJavaClassCache& cache, JNIEnv* env, jobject object)
{
    if (!object)
        return {};
    Variant value;
    const jclass type = env->GetObjectClass(object);
    // The types are compared by class identity, not by name. A Long or Double matches none of the
    // three branches and leaves the value empty.
    if (env->IsSameObject(type, cache.stringClass)) {
        QString text;
        JavaStringToCString(env, static_cast<jstring>(object), text);
        value = Variant(text);
    } else if (env->IsSameObject(type, cache.integerClass)) {
        value = Variant(std::int32_t(env->CallIntMethod(object, cache.intValue)));
    } else if (env->IsSameObject(type, cache.booleanClass)) {
        value = Variant(bool(env->CallBooleanMethod(object, cache.booleanValue)));
    }
    env->DeleteLocalRef(type);
    CheckJavaException(env);
    return value;
}

// Only integers and texts cross in this direction. A script boolean becomes null, although
// JavaObjectToVariant does turn a Java Boolean into a script value.
jobject VariantToJavaObject(const CJavaClassCache& cache, JNIEnv* env, const Variant& value)
{
    const Variant& resolved = value.Resolved();
    if (resolved.BaseType() == VT_I4)
        return env->NewObject(cache.integerClass, cache.integerInit, jint(resolved.ToInt32().value));
    if (resolved.BaseType() == VT_BSTR) {
        const QString text = resolved.StringValue();
        return env->NewString(reinterpret_cast<const jchar*>(text.utf16()), jsize(text.size()));
    }
    return nullptr;
}
