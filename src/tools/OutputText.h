#pragma once

#include "text/TextPos.h"

#include <QString>
#include <QStringView>
#include <vector>

class CTextModel;

// The text of an output window or tab as output sees it: output lands at
// the end, never counts as an unsaved change, and each line remembers the
// folder of the command that wrote it, so that relative file names in it
// can be opened. It works on the text model of the output document that
// owns it. UI thread only.
class COutputText {
public:
    explicit COutputText(CTextModel& text) noexcept
        : m_text(text)
    {
    }
    COutputText(const COutputText&) = delete;
    COutputText& operator=(const COutputText&) = delete;

    CTextModel& TextModel() const noexcept { return m_text; }
    // The whole text with LF between lines.
    QString PlainText() const;
    // The position after the last character.
    CTextPos End() const;
    // True when the text is a single empty line.
    bool IsEmpty() const;
    // Inserts at the end, CR, LF, CR LF and LF CR breaking lines; each touched
    // line's data offset becomes its length, so what is typed after it can be
    // told from the output. A LF that completes a CR the text before ended
    // with adds no line. Answers the new end.
    CTextPos AppendAtEnd(QStringView text);
    // Deletes the whole text without an undo record; the undo history goes too.
    void Clear();
    // The whole text becomes `text`, as a file holds it: a CR at its end
    // ends its last line whatever comes next.
    void Replace(QStringView text);

    // The text appended next was written by a command run in `folder` (empty:
    // by none); relative file names in its lines are read against it.
    void NoteCommandFolder(const QString& folder);
    // The folder of the command that wrote a line (empty: none).
    QString CommandFolderOfLine(int line) const;

private:
    // Output is never an unsaved change: the text stays at its save point.
    void StayAtSavePoint();

    struct CFolderMark {
        int line; // the first line written in `folder`
        QString folder;
    };
    CTextModel& m_text;
    // In line order; a mark where the writing command's folder changed.
    std::vector<CFolderMark> m_folderMarks;
    // The last text appended ended in CR: a LF at the start of the next one
    // completes that line break instead of starting another line.
    bool m_endedWithCr = false;
};
