#pragma once

#include "TextStoreTestSupport.h"
#include "text/SearchMatcher.h"

#include <QFile>
#include <QStringList>

// A search site over a document filled from texts, with the usual word
// characters (letters, digits and '_').
class CTestSearchSite : public CSearchSite {
public:
    explicit CTestSearchSite(
        const QStringList& lines, const std::vector<int>& depths = {}, const std::vector<int>& folded = {})
    {
        FillIndex(index, lines, depths, folded);
    }
    const CLineIndex& SearchLineIndex() const override { return index; }
    bool IsWordDelimiter(QChar c) const override { return !c.isLetterOrNumber() && c != u'_'; }

    CLineIndex index;
};

// The lines of a UTF-8 text file without their line ends.
inline QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

// Offsets into the lines joined with '\n', and back.
inline qsizetype JoinedOffset(const QStringList& lines, CTextPos position)
{
    qsizetype offset = 0;
    for (int i = 0; i < position.m_line; ++i)
        offset += lines[i].size() + 1;
    return offset + position.m_char;
}
