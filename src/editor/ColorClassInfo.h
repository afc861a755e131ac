#pragma once

#include "text/ColorRun.h"

#include <QString>

// What the editor's messages need to know of a colour class beyond its
// colours: its name, and whether it colours the words of a keyword file.
// The colour classes answer through the editor's links; without them only
// the two classes of the line store have names. UI thread only.
QString ColorClassName(ColorClassId colorClass);
bool IsKeywordColorClass(ColorClassId colorClass);
