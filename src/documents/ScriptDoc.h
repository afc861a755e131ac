#pragma once

#include "documents/SourceDoc.h"

// The document of the program's own script files (event handlers, commands,
// macros). Every save drops a cached compiled script of the saved file, so
// the next run reads the file anew. UI thread only.
class CScriptDoc : public CSourceDoc {
public:
    static const platform::RuntimeClass classCScriptDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCScriptDoc; }
};
