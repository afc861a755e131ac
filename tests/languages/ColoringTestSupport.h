#pragma once

#include "languages/ColorClassTable.h"
#include "languages/GenericLanguageTag.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "text/DocumentColoring.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/LineTags.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QStringList>
#include <functional>
#include <memory>

// A document of plain lines coloured headless by a root scanner, and the
// readable forms of its colours and tags that tests compare.

class CIgnoringEditSite : public CLineEditSite {
public:
    CTabSettings TabSettings() const override { return {}; }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int) override { }
    void LineNeedsRepaint(CTextLine&) override { }
};

inline CTextLine* NewLine(const QString& text)
{
    CIgnoringEditSite site;
    CTextLine* line = CTextLinePool::Instance().Alloc(nullptr);
    line->SetText(text, 4, site, Recolor::Later);
    return line;
}

// A line with its coloured pieces as «class|text»; plain text as it is.
inline QString RenderColorRuns(CTextLine& line)
{
    const QString text = line.Text();
    QString out;
    int start = 0;
    for (const CColorRun run : line.ColorRuns()) {
        const QString piece = text.mid(start, run.m_length);
        if (run.m_class == PlainTextClass) {
            out += piece;
        } else {
            const CColorClass* colorClass = ColorClassTable().ById(run.m_class);
            out += u"\u00ab"_qs + (colorClass ? colorClass->m_name : u"?"_qs) + u'|' + piece + u"\u00bb"_qs;
        }
        start += run.m_length;
    }
    return out;
}

// Makes the colouring object of a test document (a language's own, with its
// services); null: the plain headless colouring.
using ColoringMaker = std::function<std::unique_ptr<CDocumentColoring>(CLineIndex&)>;

class CColoredDocument {
public:
    CColoredDocument(
        const QStringList& texts, std::unique_ptr<CSyntaxTag> root, const ColoringMaker& makeColoring = {})
    {
        CTextLine* previous = nullptr;
        for (const QString& text : texts) {
            CTextLine* line = NewLine(text);
            m_index.AppendLine(line, previous);
            previous = line;
        }
        m_coloring = makeColoring ? makeColoring(m_index) : std::make_unique<CDocumentColoring>(m_index);
        m_coloring->SetRootTag(std::move(root));
    }
    ~CColoredDocument()
    {
        m_coloring.reset();
        m_index.FreeAllLines();
    }

    CLineIndex& Index() { return m_index; }
    CDocumentColoring& Coloring() { return *m_coloring; }
    CTextLine* Line(int number) { return m_index.GetLine(number); }
    int LineCount() const { return m_index.LastLine() + 1; }

    // The line with its coloured pieces as «class|text»; plain text as it is.
    QString Render(int number) { return RenderColorRuns(*Line(number)); }

    QStringList RenderAll()
    {
        QStringList lines;
        for (int n = 0; n < LineCount(); ++n)
            lines << Render(n);
        return lines;
    }

    // The tags of a line as "open 0x40@3" pieces, in list order.
    QString Tags(int number)
    {
        QStringList pieces;
        CTextLine* line = Line(number);
        if (line->HasTags()) {
            for (const CSyntaxTag* tag : line->Tags()) {
                pieces << u"%1%2 %3@%4"_qs.arg(tag->m_isOpen ? u"open"_qs : u"close"_qs,
                    tag->IsEndMarker() ? u"(end)"_qs : QString(), QString::number(tag->m_type, 16),
                    QString::number(tag->m_column));
            }
        }
        return pieces.join(u", ");
    }

    // The run lengths and classes of a line, exactly.
    QString Runs(int number)
    {
        QStringList pieces;
        for (const CColorRun run : Line(number)->ColorRuns())
            pieces << u"%1:%2"_qs.arg(run.m_class).arg(run.m_length);
        return pieces.join(u' ');
    }

    // The whole chain in order as "line:column type open".
    QStringList Chain()
    {
        QStringList tags;
        for (CSyntaxTag* tag = m_coloring->FirstTag(); tag; tag = tag->m_next) {
            tags << u"%1:%2 %3 %4%5"_qs.arg(tag->GetLineNumber())
                        .arg(tag->m_column)
                        .arg(tag->m_type, 0, 16)
                        .arg(tag->m_isOpen ? 1 : 0)
                        .arg(tag->m_isMultiLine ? u" multi"_qs : QString());
        }
        return tags;
    }

private:
    CLineIndex m_index;
    std::unique_ptr<CDocumentColoring> m_coloring;
};

// A C-like generic language: block and line comments, both quotes, the keywords given.
inline CGenericLanguageConfig CLikeConfig(
    std::shared_ptr<CKeywordMap> keywords, bool stringsSpanLines = false)
{
    CGenericLanguageConfig config;
    config.blockCommentOpen = u"/*"_qs;
    config.blockCommentClose = u"*/"_qs;
    config.lineComment = u"//"_qs;
    config.startDelimiters = u"{"_qs;
    config.endDelimiters = u"}"_qs;
    config.colorSingleQuotes = true;
    config.colorDoubleQuotes = true;
    config.stringsSpanLines = stringsSpanLines;
    config.keywords = std::move(keywords);
    return config;
}

// The keywords of a shipped language folder.
inline std::shared_ptr<CKeywordMap> ShippedKeywords(
    const QString& language, KeywordCase keywordCase = KeywordCase::Sensitive)
{
    auto map = std::make_shared<CKeywordMap>();
    LoadKeywordClasses(
        language, *map, keywordCase, ColorClassTable(), testsupport::SourceDir() + u"/data/Tools"_qs);
    return map;
}
