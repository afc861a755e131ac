#include "java/editor/JavaSourceEdit.h"

#include "languages/WebEditors.h"
#include "languages/WebKeywords.h"
#include "text/SyntaxTag.h"

using namespace Qt::StringLiterals;

const platform::RuntimeClass CJavaSourceEdit::classCJavaSourceEdit { "CJavaSourceEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<CJavaSourceEdit> };
static const platform::RegisterRuntimeClass registerJavaSourceEdit(CJavaSourceEdit::classCJavaSourceEdit);

namespace {

std::unique_ptr<CSyntaxTag> JavaRoot(const CEditorMultiDocTemplate*)
{
    return MakeJavaEditorRoot();
}

} // namespace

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
    ConfigureWithRoot(&JavaRoot);
}

void CJavaSourceEdit::keyPressEvent(QKeyEvent* event)
{
    if (!TakeHelpKey(event))
        CLanguageEdit::keyPressEvent(event);
}
