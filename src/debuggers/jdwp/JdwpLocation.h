#pragma once

#include "debuggers/jdwp/JdwpIds.h"

#include <QtGlobal>

// A place in the debuggee's code: the kind of type, the class (an object-size
// identifier), the method and the code index within it.
struct CJPDALocation {
    quint8 typeTag = 1; // a class
    CJPDAObjectID classID;
    CJPDAMethodID methodID;
    quint64 index = 0;

    bool ReadFrom(CJdwpReader& reader);
    void WriteTo(CJdwpWriter& writer) const;
};
