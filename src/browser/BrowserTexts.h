#pragma once

#include <QStringView>

// The texts that the browser views show or hand to pages, in one place.
// Messages that take arguments use %1, %2 ... (QString::arg).
namespace browsertext {

inline constexpr QStringView BadRequest = u"The page sent a request the program does not understand.";
inline constexpr QStringView ObjectGone = u"The program object is no longer available to this page.";
inline constexpr QStringView UnknownName = u"Object doesn't support this property or method: '%1'";
inline constexpr QStringView CallFailed = u"The call of '%1' failed (0x%2).";
inline constexpr QStringView UnsupportedValue = u"This kind of value cannot be passed to the program.";
inline constexpr QStringView NotAvailable = u"window.external is not available to this page.";

} // namespace browsertext
