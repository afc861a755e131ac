#include "languages/TextEdit.h"

#include "documents/SourceDoc.h"

const platform::RuntimeClass CTextEdit::classCTextEdit { "CTextEdit", platform::RuntimeClass::NotSerializable,
    &CSourceEdit::classCSourceEdit, platform::CreateRuntimeObject<CTextEdit> };
static const platform::RegisterRuntimeClass registerTextEdit(CTextEdit::classCTextEdit);

CTextEdit::CTextEdit()
{
    m_blockCommentOpen.clear();
    m_blockCommentClose.clear();
    m_lineComment.clear();
    m_openDelimiters.clear();
    m_closeDelimiters.clear();
    m_singleQuoteStrings = false;
    m_doubleQuoteStrings = false;
}

void CTextEdit::RecolorLine(CTextLine& line, int)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    document->MarkLineScanned(document->LineCount() - 1);
    InvalidateLine(&line, false);
}
