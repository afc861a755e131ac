#include "java/editor/JavaSourceEdit.h"

#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "java/editor/JavaTags.h"
#include "languages/WebKeywords.h"

using namespace Qt::StringLiterals;

const platform::RuntimeClass CJavaSourceEdit::classCJavaSourceEdit { "CJavaSourceEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<CJavaSourceEdit> };
static const platform::RegisterRuntimeClass registerJavaSourceEdit(CJavaSourceEdit::classCJavaSourceEdit);

CJavaSourceEdit::CJavaSourceEdit()
{
    m_code.delimiters = { u"{(["_s, u"})]"_s };
}

CKeywordMap& CJavaSourceEdit::BoundKeywords() const
{
    return JavaKeywordMap();
}

void CJavaSourceEdit::ConfigureFromTemplate()
{
    const CEditorMultiDocTemplate* docTemplate = EditorTemplate();
    if (IsConfigured() || !docTemplate)
        return;
    CSourceDoc* document = Document();
    if (document && !document->TextModel().Coloring().FirstTag())
        document->TextModel().Coloring().SetRootTag(MakeJavaRootTag(docTemplate->TabSettings()));
    SetConfigured();
}

void CJavaSourceEdit::keyPressEvent(QKeyEvent* event)
{
    if (!TakeHelpKey(event))
        CLanguageEdit::keyPressEvent(event);
}
