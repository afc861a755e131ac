#pragma once

#include <QString>
#include <curl/curl.h>

namespace platform {

// The functions of libcurl that the program's transfers use. The library and
// the thirty-odd libraries it brings (TLS, Kerberos, LDAP, SSH) are opened at
// the first transfer rather than at every start: a session that fetches
// nothing never pays the time and memory of loading them. Any thread.
struct CurlFunctions {
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
};

// The result of opening libcurl: its functions, set up for use
// (curl_global_init done), or null and why.
struct CurlLoad {
    const CurlFunctions* functions = nullptr;
    QString error;
};

// Opens the library at the first call; later calls give the same answer.
const CurlLoad& Curl();

} // namespace platform
