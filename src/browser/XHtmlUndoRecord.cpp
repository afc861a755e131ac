/*
 * Runs an edit and its undo as scripts in the page and ties them together by the page's step
 * count. Do stores the counts around the edit, and Undo sends the later one back so that the page
 * can refuse if it has moved on. The subclasses supply just the command and the menu texts.
 */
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
    const QVariantList counts = done.Succeeded() ? done.value.toList() : QVariantList();
    // An answer of 4 and 6 is stored; 4 and 4 means no step was made, and the record keeps its
    // earlier state.
    if (counts.size() != 2 || counts[1].toInt() <= counts[0].toInt())
        return false;
    m_countBefore = counts[0].toInt();
    m_editCount = counts[1].toInt();
    return true;
}

std::optional<int> CXHtmlUndoRecord::Undo(CBrowserControlSite& page)
{
    if (!m_editCount)
        return std::nullopt;
    const CBrowserControlSite::PageCallResult undone
        = page.RunScriptAndWait(visualscript::UndoIfLatest(*m_editCount), PageTimeout);
    // Only a negative answer is a refusal: zero is a valid count.
    if (!undone.Succeeded() || undone.value.toInt() < 0)
        return std::nullopt;
    return undone.value.toInt();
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
