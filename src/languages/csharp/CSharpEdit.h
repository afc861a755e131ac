#pragma once

#include "documents/SourceDoc.h"
#include "languages/WebEditViews.h"

class CColorClassTable;
class CKeywordMap;

// The C# document: a source document under its own class name, so that
// templates and scripts can tell it. UI thread only.
class CCSharpDoc : public CSourceDoc {
public:
    static const platform::RuntimeClass classCCSharpDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpDoc; }
};

// The C# editor: a source editor whose document gets a C# structure root
// (made once per document by the first view that configures colouring),
// coloured through the C# keyword map. Created by class name from its
// document template; UI thread only.
class CCSharpEdit : public CLanguageEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCCSharpEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpEdit; }
    CKeywordMap& BoundKeywords() const override;

    CCSharpEdit();
    void ConfigureFromTemplate() override;
    void OnInitialUpdate() override;
};

// The C# keyword map of the process (case-sensitive), empty until loaded.
CKeywordMap& CSharpKeywordMap();
// Fills the map from the "csharp" keyword files once and lets the structure
// tags colour with it; later calls do nothing.
void LoadCSharpKeywords();
void LoadCSharpKeywords(CColorClassTable& table, const QString& toolsFolder);
