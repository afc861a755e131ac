#pragma once

// The incremental-equals-full promise of the colouring scanners, for the fuzz
// targets of the scanners: a document is coloured, edited as the input says,
// rescanned the way the editor does after each edit, and compared with a
// fresh document of the same text coloured from its first line: every
// character has the same colour class and every line the same tags. (Two
// neighbouring runs of one class and one run of it look alike and count as
// alike.)
//
// The edits follow the document's text, one per field, with numbers taken
// modulo what the document holds at that moment:
//   t<line>:<column>:<text>   type the text
//   d<line>:<column>:<count>  delete characters
//   i<line>:<text>            insert a line
//   r<line>                   remove a line (never the last one left)
//   s<line>:<column>          split a line
//   j<line>                   join a line with the next

#include "FuzzTarget.h"
#include "languages/ColoringTestSupport.h"

#include <QStringList>
#include <functional>

namespace coloringfuzz {

using RootMaker = std::function<std::unique_ptr<CSyntaxTag>()>;

inline int Bounded(const QString& number, int limit)
{
    return limit > 0 ? int(number.toUInt() % unsigned(limit)) : 0;
}

// The class of every character of the line, and its tags, each with its
// step in the markup nesting, its scanner and what besides its type decides
// its region (a script block's language).
inline QString Colours(CColoredDocument& document, int number)
{
    QString classes;
    for (const CColorRun run : document.Line(number)->ColorRuns()) {
        for (int i = 0; i < run.m_length; ++i)
            classes += QString::number(run.m_class) + u',';
    }
    QString kinds;
    if (const CTextLine* line = document.Line(number); line->HasTags()) {
        for (const CSyntaxTag* tag : line->Tags()) {
            const char* name = tag->GetRuntimeClass().className;
            kinds += u"%1 %2 %3,"_qs.arg(tag->GetNestingStep())
                         .arg(QString::fromLatin1(name ? name : "?"))
                         .arg(tag->RegionKey());
        }
    }
    return classes + u'|' + document.Tags(number) + u'|' + kinds;
}

inline void Apply(CColoredDocument& document, const QString& edit)
{
    if (edit.isEmpty())
        return;
    const QStringList parts = edit.mid(1).split(u':');
    const auto part = [&parts](int i) { return i < parts.size() ? parts[i] : QString(); };
    // The text of an edit is what follows its numbers, colons and all.
    const auto textAfter = [&edit](int colons) { return edit.section(u':', colons); };
    const int count = document.LineCount();
    const int number = Bounded(part(0), count);
    CTextLine* line = document.Line(number);
    const int column = Bounded(part(1), line->Length() + 1);
    CDocumentColoring& coloring = document.Coloring();
    switch (edit[0].unicode()) {
    case u't':
        line->InsertText(textAfter(2).remove(u'\n'), column, 4, coloring, Recolor::Now);
        break;
    case u'd':
        if (column < line->Length())
            line->DeleteRange(
                column, std::min(line->Length(), column + 1 + Bounded(part(2), 8)), coloring, Recolor::Now);
        break;
    case u'i': {
        const int at = Bounded(part(0), count + 1);
        document.Index().InsertLineAt(at, NewLine(textAfter(1).remove(u'\n')));
        coloring.LineInserted(at);
        break;
    }
    case u'r':
        if (count > 1) {
            coloring.LinesWillBeRemoved(number, number);
            document.Index().PromoteRange(number, number, nullptr);
        }
        break;
    case u's': {
        const QString tail = line->Mid(column);
        if (!tail.isEmpty())
            line->DeleteRange(column, line->Length(), coloring, Recolor::Now);
        document.Index().InsertLineAt(number + 1, NewLine(tail));
        coloring.LineInserted(number + 1);
        break;
    }
    case u'j':
        if (number + 1 < count) {
            const QString next = document.Line(number + 1)->Text();
            coloring.LinesWillBeRemoved(number + 1, number + 1);
            document.Index().PromoteRange(number + 1, number + 1, nullptr);
            line->InsertText(next, line->Length(), 4, coloring, Recolor::Now);
        }
        break;
    default:
        break;
    }
}

inline void CheckEdits(const QStringList& lines, const QStringList& edits, const RootMaker& makeRoot,
    const ColoringMaker& makeColoring)
{
    CColoredDocument document(lines, makeRoot(), makeColoring);
    document.Coloring().ScanAll();
    for (const QString& edit : edits.mid(0, 32)) {
        Apply(document, edit);
        document.Coloring().ScanAll();
        QStringList texts;
        for (int n = 0; n < document.LineCount(); ++n)
            texts << document.Line(n)->Text();
        CColoredDocument fresh(texts, makeRoot(), makeColoring);
        fresh.Coloring().ScanAll();
        for (int n = 0; n < document.LineCount(); ++n) {
            if (Colours(document, n) != Colours(fresh, n)) {
                FuzzCheck(false, "after an edit a line is coloured otherwise than from scratch");
                return;
            }
        }
        FuzzCheck(
            document.Chain() == fresh.Chain(), "after an edit the tags differ from those made from scratch");
    }
}

} // namespace coloringfuzz
