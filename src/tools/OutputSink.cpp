/*
 * Forwards output to one edit and counts what the edit accepted. A new sink registers itself as
 * the default; WriteFileLine formats its text and goes through Write, so both share the counts.
 */
#include "tools/OutputSink.h"

#include "base/OutputWriter.h"
#include "tools/OutputEdit.h"

using namespace Qt::StringLiterals;

namespace {

COutputSink* g_defaultSink = nullptr;

} // namespace

COutputSink::COutputSink(COutputEdit* edit)
    : m_edit(edit)
{
    g_defaultSink = this;
}

COutputSink::~COutputSink()
{
    // An older sink that goes after a newer one was made must leave the newer registration alone.
    if (g_defaultSink == this)
        g_defaultSink = nullptr;
}

COutputSink* COutputSink::Default()
{
    return g_defaultSink;
}

bool COutputSink::Write(const QString& text, int mode, const QString& commandFolder)
{
    if (!m_edit || !m_edit->AppendText(text, mode, true, commandFolder))
        return false;
    // Reached only when the edit took the text. Mode 0 counts as an insert, the other accepted
    // modes as writes, the alias 1 included.
    if (mode == COutputEdit::OUTPUT_APPEND_INSERT)
        ++m_insertCount;
    else
        ++m_writeCount;
    return true;
}

bool COutputSink::WriteFileLine(const QString& path, int line, const QString& text, int mode)
{
    return Write(FormatFileLineMessage(text, line, path), mode);
}

void COutputSink::Clear()
{
    if (m_edit)
        m_edit->ClearOutput();
    m_writeCount = 0;
    m_insertCount = 0;
}

void COutputSink::SetClickHandler(const QString& path)
{
    if (m_edit)
        m_edit->m_clickHandler = path;
}

COutputEdit* COutputSink::GetEdit() const
{
    return m_edit;
}

bool COutputSink::GetAutoActivate() const
{
    return m_edit && m_edit->m_autoActivate;
}

bool COutputSink::GetAutoShow() const
{
    return m_edit && m_edit->m_autoShow;
}
