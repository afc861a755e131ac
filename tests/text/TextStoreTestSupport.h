#pragma once

#include "text/LineEditSite.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QStringList>
#include <vector>

// An editor stand-in that records what the line store asks of it.
class CRecordingSite : public CLineEditSite {
public:
    CTabSettings TabSettings() const override { return settings; }
    void RecolorLine(CTextLine& line, int offset) override
    {
        recolored.push_back({ line.LineNumber(), offset });
    }
    void LineNeedsScan(int lineNumber) override { scanned.push_back(lineNumber); }
    void LineLengthDidChange(int length) override { longest = std::max(longest, length); }
    void LineNeedsRepaint(CTextLine&) override { ++repaints; }

    CTabSettings settings;
    std::vector<std::pair<int, int>> recolored;
    std::vector<int> scanned;
    int longest = 0;
    int repaints = 0;
};

// A line outside any document, given back to the pool when the test ends.
class CLooseLine {
public:
    explicit CLooseLine(QStringView text = {})
        : m_line(CTextLinePool::Instance().Alloc(nullptr))
    {
        CRecordingSite site;
        m_line->SetText(text, 4, site, Recolor::Later);
    }
    ~CLooseLine() { CTextLinePool::Instance().Release(m_line); }
    CLooseLine(const CLooseLine&) = delete;
    CLooseLine& operator=(const CLooseLine&) = delete;
    CTextLine* operator->() const { return m_line; }
    CTextLine& operator*() const { return *m_line; }

private:
    CTextLine* m_line;
};

// Appends one pooled line per text, each reading its fold state from the
// stream, the way documents built their lines one by one.
inline void AppendLines(CLineIndex& index, const QStringList& texts, CLineFoldStream* reader)
{
    CRecordingSite site;
    CTextLine* previous = nullptr;
    for (const QString& text : texts) {
        CTextLine* line = CTextLinePool::Instance().Alloc(reader);
        line->SetText(text, 4, site, Recolor::Later);
        index.AppendLine(line, previous);
        previous = line;
    }
}

// Appends one line per text, each with the fold depth given (or 0), and folds
// the lines whose number is listed.
inline void FillIndex(CLineIndex& index, const QStringList& texts, const std::vector<int>& depths = {},
    const std::vector<int>& folded = {})
{
    CLineFoldStream stream;
    int previousDepth = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const int depth = i < int(depths.size()) ? depths[std::size_t(i)] : 0;
        const bool expanded = std::find(folded.begin(), folded.end(), i) == folded.end();
        stream.Append(expanded ? 1 : 0, i == 0 ? 0 : depth - previousDepth);
        previousDepth = depth;
    }
    CLineFoldStream reader;
    reader.CopyFrom(stream);
    AppendLines(index, texts, &reader);
}

// The texts of all lines in document order, read through GetLine.
inline QStringList IndexTexts(const CLineIndex& index)
{
    QStringList texts;
    for (int n = 0; n <= index.LastLine(); ++n)
        texts.append(index.GetLine(n)->Text());
    return texts;
}

inline std::vector<int> IndexDepths(const CLineIndex& index)
{
    std::vector<int> depths;
    for (int n = 0; n <= index.LastLine(); ++n)
        depths.push_back(index.GetLine(n)->GetDepth());
    return depths;
}

// The pieces of a text between its breaks, read one character at a time: CR
// LF and LF CR are one break, any other CR or LF one each.
inline QStringList PiecesBetweenBreaks(const QString& text)
{
    QStringList pieces { QString() };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            pieces.back().append(c);
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c)
            ++i;
        pieces.append(QString());
    }
    return pieces;
}
