#pragma once

#include "languages/HelpScriptEdit.h"

// The editor view of TeX sources: no bracket matching (the comment strings
// stay as the source editor has them), the TeX scanner as the document's
// root, made once per document by the first view that configures colouring,
// and F1 with a selection or the help command runs the TeX context-help
// script. Created by class name from its document template; UI thread only.
class CTexEdit : public CHelpScriptEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCTexEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCTexEdit; }

    CTexEdit();

    void ConfigureFromTemplate() override;
    void OnInitialUpdate() override;
};
