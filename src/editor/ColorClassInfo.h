#pragma once

#include "text/ColorRun.h"

#include <QString>
#include <functional>

// What the editor's messages need to know of a colour class beyond its
// colours: its name, and whether it colours the words of a keyword file.
// The colour classes register the answers when they load; until then only
// the two classes of the line store have names. UI thread only.
struct CColorClassInfo {
    std::function<QString(ColorClassId)> name;
    std::function<bool(ColorClassId)> isKeywordClass;
};

void SetColorClassInfo(CColorClassInfo info);
QString ColorClassName(ColorClassId colorClass);
bool IsKeywordColorClass(ColorClassId colorClass);
