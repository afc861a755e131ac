#include "editor/ColorClassInfo.h"

using namespace Qt::StringLiterals;

namespace {

CColorClassInfo& Info()
{
    static CColorClassInfo info;
    return info;
}

} // namespace

void SetColorClassInfo(CColorClassInfo info)
{
    Info() = std::move(info);
}

QString ColorClassName(ColorClassId colorClass)
{
    if (Info().name)
        return Info().name(colorClass);
    if (colorClass == PlainTextClass)
        return u"plain text"_s;
    if (colorClass == BackgroundWindowClass)
        return u"background window"_s;
    return QString();
}

bool IsKeywordColorClass(ColorClassId colorClass)
{
    return Info().isKeywordClass && Info().isKeywordClass(colorClass);
}
