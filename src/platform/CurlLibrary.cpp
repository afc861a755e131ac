/*
 * Opens libcurl at run time and hands out a table of its functions. Curl() runs Open() once;
 * Open() fills the table symbol by symbol and does the global set-up before returning it. A
 * failure at any of these steps goes through Unavailable(), so a caller gets either a table or a
 * message.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr const char* LibraryName = "libcurl.so.4";

template <typename Function> bool Resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

CurlLoad Unavailable(const QString& reason)
{
    return { nullptr, u"The internet library could not be loaded: %1"_s.arg(reason) };
}

CurlLoad Open()
{
    // RTLD_LOCAL: nothing else in the program binds to libcurl's symbols.
    void* handle = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Unavailable(QString::fromLocal8Bit(::dlerror()));
    // Static because the returned CurlLoad keeps a pointer to it.
    static CurlFunctions functions;
    decltype(&::curl_global_init) globalInit = nullptr;
    const bool resolved = Resolve(handle, "curl_global_init", globalInit)
        && Resolve(handle, "curl_easy_init", functions.easyInit)
        && Resolve(handle, "curl_easy_setopt", functions.easySetopt)
        && Resolve(handle, "curl_easy_perform", functions.easyPerform)
        && Resolve(handle, "curl_easy_getinfo", functions.easyGetinfo)
        && Resolve(handle, "curl_easy_cleanup", functions.easyCleanup)
        && Resolve(handle, "curl_easy_strerror", functions.easyStrerror)
        && Resolve(handle, "curl_slist_append", functions.slistAppend)
        && Resolve(handle, "curl_slist_free_all", functions.slistFreeAll);
    if (!resolved) {
        // Read before dlclose(), which can replace the pending text. The chain above stops at the
        // first missing symbol, so the text names that one.
        const QString error = QString::fromLocal8Bit(::dlerror());
        ::dlclose(handle);
        return Unavailable(error);
    }
    // The process-wide set-up, once and before any transfer: the library
    // stays loaded for the rest of the run.
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
        return Unavailable(QString::fromUtf8(functions.easyStrerror(code)));
    return { &functions, QString() };
}

} // namespace

const CurlLoad& Curl()
{
    // Initialised once even when threads race here. A failure is kept too: later calls do not try
    // again.
    static const CurlLoad load = Open();
    return load;
}

} // namespace platform
