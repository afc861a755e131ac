#include "tools/OutputText.h"

#include "documents/TextModel.h"
#include "documents/UndoHistory.h"
#include "text/TextLine.h"

#include <algorithm>

QString COutputText::PlainText() const
{
    QString text;
    const int last = m_text.LineCount() - 1;
    for (int i = 0; i <= last; ++i) {
        text += m_text.GetLine(i)->Text();
        if (i < last)
            text += u'\n';
    }
    return text;
}

CTextPos COutputText::End() const
{
    const int last = m_text.LineCount() - 1;
    return { last, m_text.GetLine(last)->Length() };
}

bool COutputText::IsEmpty() const
{
    return m_text.LineCount() == 1 && m_text.GetLine(0)->Length() == 0;
}

CTextPos COutputText::AppendAtEnd(QStringView text)
{
    if (m_endedWithCr && text.startsWith(u'\n'))
        text = text.mid(1);
    if (text.isEmpty())
        return End();
    m_endedWithCr = text.endsWith(u'\r');
    const CTextPos start = End();
    // Output keeps its tabs whatever the tab settings say. The lines it
    // brings take their lengths as they are made; the line it went on is set here.
    const CTextPos end = m_text.AppendRemovedText(text, AppendedLineValue::Length);
    CTextLine* first = m_text.GetLine(start.m_line);
    first->SetClientData(quint32(first->Length()));
    StayAtSavePoint();
    return end;
}

void COutputText::Clear()
{
    const CTextPos end = End();
    if (end.m_line > 0 || end.m_char > 0)
        m_text.DeleteRange({ 0, 0 }, end);
    // The lines that output brought in as a run keep their memory until all
    // lines go: the one empty line left makes way for a fresh one, so that a
    // tab cleared before every command does not hold all output it ever had.
    if (IsEmpty() && !m_text.GetLine(0)->HasMarkerList())
        m_text.ResetToOneEmptyLine();
    m_text.History().Clear();
    m_endedWithCr = false;
    m_folderMarks.clear();
    StayAtSavePoint();
}

void COutputText::Replace(QStringView text)
{
    Clear();
    AppendAtEnd(text);
    m_endedWithCr = false;
}

void COutputText::StayAtSavePoint()
{
    m_text.History().MarkSaved();
}

void COutputText::NoteCommandFolder(const QString& folder)
{
    const int line = End().m_line;
    // Marks beyond the end belong to text that was deleted.
    while (!m_folderMarks.empty() && m_folderMarks.back().line > line)
        m_folderMarks.pop_back();
    if (folder == CommandFolderOfLine(line))
        return;
    if (!m_folderMarks.empty() && m_folderMarks.back().line == line)
        m_folderMarks.back().folder = folder;
    else
        m_folderMarks.push_back({ line, folder });
}

QString COutputText::CommandFolderOfLine(int line) const
{
    const auto after = std::upper_bound(m_folderMarks.begin(), m_folderMarks.end(), line,
        [](int wanted, const CFolderMark& mark) { return wanted < mark.line; });
    return after == m_folderMarks.begin() ? QString() : std::prev(after)->folder;
}
