#pragma once

#include "ColoringTestSupport.h"
#include "languages/html/HtmlMarkupTags.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

// Incremental colouring must give what colouring from scratch gives. A
// document is coloured, edited at random (typing, deleting, new lines,
// removed lines, split and joined lines), rescanned the way the editor does
// (the edited line, then the lines the change reaches) and compared, after
// every edit, with a fresh document of the same text coloured from its first
// line: the same colour runs and the same tags on every line, and the same
// tag chain.

namespace incremental {

using namespace Qt::StringLiterals;

using RootMaker = std::function<std::unique_ptr<CSyntaxTag>()>;

// The enclosing open tag by the balance of opens and closes, without the
// parent caches that scanners fill in.
inline const CSyntaxTag* ParentByWalk(const CSyntaxTag* tag)
{
    int balance = tag->m_isOpen ? -1 : 0;
    const CSyntaxTag* current = tag;
    while (current->m_prev) {
        if (!current->m_isOpen)
            --balance;
        else if (++balance > 0)
            break;
        current = current->m_prev;
    }
    return current;
}

inline QStringList ReadLines(const QString& path)
{
    QString text = QString::fromUtf8(testsupport::ReadFile(path));
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

class CIncrementalRun {
public:
    // Coloured whole, or (`whole` false) only as far as a view showing the
    // top of the document would have it coloured.
    CIncrementalRun(const QStringList& lines, RootMaker makeRoot, quint32 seed, QStringList snippets,
        ColoringMaker makeColoring = {}, bool whole = true)
        : m_document(lines, makeRoot(), makeColoring)
        , m_makeRoot(std::move(makeRoot))
        , m_makeColoring(std::move(makeColoring))
        , m_random(seed)
        , m_snippets(std::move(snippets))
    {
        if (whole)
            m_document.Coloring().ScanAll();
        else
            ScanPart();
    }

    // One random edit, rescanned incrementally, then compared with a full scan.
    void Step(int step)
    {
        Edit();
        const auto fault = m_document.Index().Check();
        ASSERT_FALSE(fault.has_value()) << fault->toStdString() << " after " << m_lastEdit.toStdString();
        Check(step);
    }

    QString Description() const { return m_lastEdit; }

    // One random edit, then the pending lines scanned up to a random line,
    // as painting a view there does; the lines below stay as they are.
    void StepUnchecked()
    {
        Edit();
        const auto fault = m_document.Index().Check();
        ASSERT_FALSE(fault.has_value()) << fault->toStdString() << " after " << m_lastEdit.toStdString();
        m_history << m_lastEdit;
        ScanPart();
    }
    void ScanPart()
    {
        const int last = Bounded(LineCount());
        m_history << u"scan up to %1"_s.arg(last);
        m_document.Coloring().ScanPendingUpTo(last);
    }

    // The edits a random step makes, at a given place; each is rescanned the
    // way the editor does. Check(step) then compares with a full scan.
    void TypeAt(int number, int offset, const QString& text)
    {
        m_lastEdit = u"type '%1' at %2:%3"_s.arg(text).arg(number).arg(offset);
        m_document.Line(number)->InsertText(text, offset, 4, m_document.Coloring(), Recolor::Now);
    }
    void InsertLineAt(int number, const QString& text)
    {
        m_lastEdit = u"insert line %1 '%2'"_s.arg(number).arg(text);
        m_document.Index().InsertLineAt(number, NewLine(text));
        m_document.Coloring().LineInserted(number);
    }
    void SplitAt(int number, int offset)
    {
        CTextLine* line = m_document.Line(number);
        const QString tail = line->Mid(offset);
        m_lastEdit = u"split %1:%2"_s.arg(number).arg(offset);
        if (!tail.isEmpty())
            line->DeleteRange(offset, line->Length(), m_document.Coloring(), Recolor::Now);
        m_document.Index().InsertLineAt(number + 1, NewLine(tail));
        m_document.Coloring().LineInserted(number + 1);
    }
    void DeleteAt(int number, int start, int end)
    {
        m_lastEdit = u"delete %1:%2-%3"_s.arg(number).arg(start).arg(end);
        m_document.Line(number)->DeleteRange(start, end, m_document.Coloring(), Recolor::Now);
    }
    void RemoveLinesAt(int first, int last)
    {
        m_lastEdit = u"remove lines %1-%2"_s.arg(first).arg(last);
        m_document.Coloring().LinesWillBeRemoved(first, last);
        m_document.Index().PromoteRange(first, last, nullptr);
    }
    void JoinAt(int number)
    {
        const QString next = m_document.Line(number + 1)->Text();
        m_lastEdit = u"join %1"_s.arg(number);
        m_document.Coloring().LinesWillBeRemoved(number + 1, number + 1);
        m_document.Index().PromoteRange(number + 1, number + 1, nullptr);
        CTextLine* line = m_document.Line(number);
        const int offset = line->Length();
        line->InsertText(next, offset, 4, m_document.Coloring(), Recolor::Now);
    }
    QStringList Texts()
    {
        QStringList texts;
        for (int n = 0; n < LineCount(); ++n)
            texts << m_document.Line(n)->Text();
        return texts;
    }
    void Check(int step)
    {
        m_history << m_lastEdit;
        m_document.Coloring().ScanAll();
        Compare(step);
    }

private:
    int Bounded(int limit) { return limit > 0 ? int(m_random.bounded(limit)) : 0; }
    int LineCount() { return m_document.LineCount(); }
    QString Snippet() { return m_snippets[Bounded(int(m_snippets.size()))]; }

    void Edit()
    {
        const int choice = Bounded(100);
        if (choice < 45)
            Type();
        else if (choice < 65)
            Delete();
        else if (choice < 75)
            InsertLine();
        else if (choice < 83)
            RemoveLines();
        else if (choice < 92)
            SplitLine();
        else
            JoinLines();
    }

    void Type()
    {
        const int number = Bounded(LineCount());
        const int offset = Bounded(m_document.Line(number)->Length() + 1);
        TypeAt(number, offset, Snippet());
    }

    void Delete()
    {
        const int number = Bounded(LineCount());
        CTextLine* line = m_document.Line(number);
        if (line->Length() == 0)
            return Type();
        const int start = Bounded(line->Length());
        const int end = std::min(line->Length(), start + 1 + Bounded(6));
        DeleteAt(number, start, end);
    }

    void InsertLine()
    {
        const int number = Bounded(LineCount() + 1);
        InsertLineAt(number, Snippet() + Snippet());
    }

    void RemoveLines()
    {
        if (LineCount() < 3)
            return InsertLine();
        const int first = Bounded(LineCount() - 1);
        const int last = std::min(LineCount() - 2, first + Bounded(3));
        RemoveLinesAt(first, last);
    }

    void SplitLine()
    {
        const int number = Bounded(LineCount());
        SplitAt(number, Bounded(m_document.Line(number)->Length() + 1));
    }

    void JoinLines()
    {
        if (LineCount() < 2)
            return SplitLine();
        JoinAt(Bounded(LineCount() - 1));
    }

    void Compare(int step)
    {
        const QStringList texts = Texts();
        CColoredDocument fresh(texts, m_makeRoot(), m_makeColoring);
        fresh.Coloring().ScanAll();
        const auto around = [&](int line) {
            QString out;
            for (int k = std::max(0, line - 6); k <= line; ++k)
                out += u"\n %1 inc %2 [%3]\n %1 new %4 [%5]"_s.arg(k).arg(
                    m_document.Render(k), m_document.Tags(k), fresh.Render(k), fresh.Tags(k));
            return out.toStdString();
        };
        for (int n = 0; n < LineCount(); ++n) {
            ASSERT_EQ(m_document.Runs(n), fresh.Runs(n))
                << around(n) << "\n"
                << "step " << step << " after " << m_lastEdit.toStdString() << ", line " << n << ": "
                << texts[n].toStdString() << "\n incremental " << m_document.Render(n).toStdString()
                << "\n full        " << fresh.Render(n).toStdString();
            ASSERT_EQ(m_document.Tags(n), fresh.Tags(n))
                << around(n) << "\n"
                << "step " << step << " after " << m_lastEdit.toStdString() << ", line " << n << ": "
                << texts[n].toStdString();
        }
        ASSERT_EQ(m_document.Chain(), fresh.Chain())
            << "step " << step << " after " << m_lastEdit.toStdString();
        // Each markup tag's own step in the nesting depth, as colouring from
        // scratch gives it.
        for (CSyntaxTag *tag = m_document.Coloring().FirstTag(), *freshTag = fresh.Coloring().FirstTag();
             tag && freshTag; tag = tag->m_next, freshTag = freshTag->m_next) {
            ASSERT_EQ(tag->GetNestingStep(), freshTag->GetNestingStep())
                << around(std::max(tag->GetLineNumber(), 0)) << "\n"
                << "nesting step of the tag at " << tag->GetLineNumber() << ":" << tag->m_column << ", step "
                << step << " after " << m_lastEdit.toStdString();
        }
        // Each tag's scanner and what besides its type decides its region (the
        // script language of a block, of the "<%" blocks a start tag opens),
        // which the chain's types alone do not show.
        for (CSyntaxTag *tag = m_document.Coloring().FirstTag(), *freshTag = fresh.Coloring().FirstTag();
             tag && freshTag; tag = tag->m_next, freshTag = freshTag->m_next) {
            ASSERT_EQ(Kind(tag), Kind(freshTag))
                << around(std::max(tag->GetLineNumber(), 0)) << "\n"
                << "kind of the tag at " << tag->GetLineNumber() << ":" << tag->m_column << ", step " << step
                << " after " << m_lastEdit.toStdString();
        }
        // Markup nesting depths, which the edited document may answer from
        // depths it kept before the edit: the sum of the steps of the markup
        // tags before each.
        int depth = 0;
        for (CSyntaxTag* tag = m_document.Coloring().FirstTag(); tag; tag = tag->m_next) {
            if (tag->IsMarkupTag() || tag->IsMarkupEndTag()) {
                ASSERT_EQ(GetNestingDepth(tag), depth)
                    << "depth at the tag at " << tag->GetLineNumber() << ":" << tag->m_column << ", step "
                    << step << " after " << m_lastEdit.toStdString();
            }
            if (tag->m_type == HTMLTAG || tag->m_type == HTMLENDTAG)
                depth += tag->GetNestingStep();
        }
        for (CSyntaxTag* tag = m_document.Coloring().FirstTag(); tag; tag = tag->m_next) {
            ASSERT_EQ(tag->GetParent(true)->Position(), ParentByWalk(tag)->Position())
                << around(std::max(tag->GetLineNumber(), 0)) << "\n"
                << "parent of the tag at " << tag->GetLineNumber() << ":" << tag->m_column << ", step "
                << step << " after " << m_lastEdit.toStdString();
        }
    }

    static std::string Kind(const CSyntaxTag* tag)
    {
        const char* name = tag->GetRuntimeClass().className;
        return std::string(name ? name : "?") + " " + std::to_string(tag->RegionKey());
    }

    CColoredDocument m_document;
    RootMaker m_makeRoot;
    ColoringMaker m_makeColoring;
    QRandomGenerator m_random;
    QStringList m_snippets;
    QString m_lastEdit;
    QStringList m_history;

public:
    QString History() const { return m_history.join(u"\n"); }
};

inline void RunFile(const QStringList& lines, const RootMaker& makeRoot, const QStringList& snippets,
    quint32 seed, int steps, const ColoringMaker& makeColoring = {})
{
    // More rounds with other seeds for a longer search: TAVELIN_PROPERTY_ROUNDS=n.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("TAVELIN_PROPERTY_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        CIncrementalRun run(lines, makeRoot, seed * 1000 + quint32(round), snippets, makeColoring);
        for (int step = 0; step < steps; ++step) {
            run.Step(step);
            if (::testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "round " << round << ", edits:\n" << run.History().toStdString();
                return;
            }
        }
    }
}

// As RunFile, with documents coloured only in part: each round colours a
// fresh document down to a random line, makes a few edits with more of it
// coloured after each (the lines below the last one scanned wait), and then
// compares the whole with colouring from scratch.
inline void RunFilePartlyScanned(const QStringList& lines, const RootMaker& makeRoot,
    const QStringList& snippets, quint32 seed, int rounds, const ColoringMaker& makeColoring = {})
{
    rounds *= std::max(1, qEnvironmentVariableIntValue("TAVELIN_PROPERTY_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        CIncrementalRun run(lines, makeRoot, seed * 1000 + quint32(round), snippets, makeColoring, false);
        for (int edit = 0; edit < 6; ++edit)
            run.StepUnchecked();
        run.Check(round);
        if (::testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "round " << round << ", edits:\n" << run.History().toStdString();
            return;
        }
    }
}

} // namespace incremental
