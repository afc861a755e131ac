#include "browser/XHtmlUndoRecord.h"

#include "browser/BrowserControlSite.h"
#include "browser/VisualPageScript.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto PageTimeout = 10s;

} // namespace

bool CXHtmlUndoRecord::Do(CBrowserControlSite& page)
{
    const CBrowserControlSite::PageCallResult done
        = page.RunScriptAndWait(visualscript::RunSelectionCommand(EngineCommand()), PageTimeout);
    if (!done.Succeeded() || done.value.toInt() < 0)
        return false;
    m_editCount = done.value.toInt();
    return true;
}

bool CXHtmlUndoRecord::Undo(CBrowserControlSite& page)
{
    if (!m_editCount)
        return false;
    const CBrowserControlSite::PageCallResult undone
        = page.RunScriptAndWait(visualscript::UndoIfLatest(*m_editCount), PageTimeout);
    return undone.Succeeded() && undone.value.toBool();
}

QString CXHtmlDeleteUndo::GetUndoText() const
{
    return u"&Undo Delete"_s;
}

QString CXHtmlDeleteUndo::GetRedoText() const
{
    return u"&Redo Delete"_s;
}

QString CXHtmlDeleteUndo::EngineCommand() const
{
    return u"delete"_s;
}

QString CXHtmlCutUndo::GetUndoText() const
{
    return u"&Undo Cut"_s;
}

QString CXHtmlCutUndo::GetRedoText() const
{
    return u"&Redo Cut"_s;
}

QString CXHtmlCutUndo::EngineCommand() const
{
    return u"cut"_s;
}
