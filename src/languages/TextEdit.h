#pragma once

#include "editor/SourceEdit.h"

// The editor view of plain text: no comment, bracket or quote syntax and no
// colouring, so every line keeps its one plain run. Created by class name
// from its document template; UI thread only.
class CTextEdit : public CSourceEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCTextEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCTextEdit; }

    CTextEdit();

    // Never scans: every line counts as scanned, so no recolour stays pending.
    void RecolorLine(CTextLine& line, int offset) override;
};
