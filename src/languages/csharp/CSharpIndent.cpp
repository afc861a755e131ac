#include "languages/csharp/CSharpIndent.h"

#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/csharp/CSharpTags.h"
#include "text/LineTags.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

namespace {

// The type bits of if, try, case and group tags: they add no level of their own.
constexpr quint32 WrapperBits
    = JAVATRYCATCHSTATEMENTTAG | JAVAIFELSESTATEMENTTAG | JAVAGROUPTAG | JAVACASESTATEMENTTAG;

bool IsOpenCaseTag(const CSyntaxTag* tag)
{
    return tag && tag->m_isOpen && (tag->m_type & JAVACASESTATEMENTTAG);
}

// A line that starts a construct: the first tag of its own line, not a
// case label, and an open statement or a block's close.
bool IsAnchor(CSyntaxTag* tag, const CTextLine* indented)
{
    const CTextLine* line = tag->Line();
    if (!line || line == indented || line->Tags().front() != tag || (tag->m_type & JAVACASESTATEMENTTAG))
        return false;
    const bool group = tag->m_type & JAVAGROUPTAG;
    return tag->m_isOpen ? !group : group;
}

// What the line's first character changes: a block close there adds its
// step, and a brace stands a level left of the lines it encloses unless the
// settings indent it.
int AdjustAtFirstNonBlank(int level, CTextLine* line, CScanSite* editor, bool keepOpenBrace)
{
    const QString text = line->Text();
    const int first = markup::FirstNonBlank(text);
    if (first >= text.size())
        return level;
    if (CSyntaxTag* entry = line->FindTagEntry(first, JAVAGROUPTAG); entry && !entry->m_isOpen)
        level += entry->GetNestingStep();
    const CIndentOptions& options = LanguageSiteOf(editor).IndentOptions();
    if (text[first] == u'{' && !options.indentOpenBrace && !keepOpenBrace)
        --level;
    if (text[first] == u'}' && !options.indentCloseBrace)
        --level;
    return level;
}

} // namespace

bool IsAfterStructure(CScanContext& context)
{
    for (CSyntaxTag* tag = context.m_line->FindTagAt(context.m_pos); tag; tag = tag->m_prev) {
        if (tag->m_type & JAVAGROUPTAG)
            return true;
        if (tag->m_type & JAVATAG)
            return !tag->m_isOpen;
    }
    return false;
}

CReopening ReopenConstruct(CScanContext& context, quint32 wantedBit)
{
    CSyntaxTag* at = context.m_line->FindTagAt(context.m_pos);
    int count = 0;
    CSyntaxTag* tag = at;
    while (tag && !tag->m_isOpen && !(tag->m_type & JAVAGROUPTAG)) {
        ++count;
        tag = tag->m_prev;
    }
    // The walk forwards examines as many tags as it stepped back over, from
    // the one it stopped at: the close in effect at the word itself is never
    // among them.
    CSyntaxTag* found = nullptr;
    for (; tag && count > 0; tag = tag->m_next, --count) {
        if (tag->m_type & wantedBit) {
            found = tag;
            break;
        }
    }
    if (!found || found->m_isOpen)
        return {};
    CSyntaxTag* partner = found->FindPartner();
    if (!partner)
        return {};
    CSyntaxTag* after = found->m_prev;
    for (CSyntaxTag* doomed = found; doomed;) {
        CSyntaxTag* next = doomed == at ? nullptr : static_cast<CSyntaxTag*>(doomed->m_next);
        delete doomed;
        doomed = next;
    }
    return { partner, after };
}

int CSharpDepth(CSyntaxTag* tag)
{
    int depth = 0;
    for (;;) {
        while (tag && tag->GetNestingStep() == 0)
            tag = tag->GetParent(false);
        if (!tag)
            return depth;
        if (const int state = tag->GetState(); state != -1)
            return depth + state;
        CSyntaxTag* parent = tag->GetParent(false);
        while (parent && (parent->m_type & WrapperBits)
            && !((parent->m_type & JAVAGROUPTAG) && parent->m_prev && !parent->m_prev->m_isOpen))
            parent = parent->GetParent(false);
        if (!parent)
            return depth;
        ++depth;
        tag = parent;
    }
}

int IndentByDepth(CSyntaxTag* tag, CTextLine* line, CScanSite* editor)
{
    return AdjustAtFirstNonBlank(CSharpDepth(tag), line, editor, false);
}

int IndentByAnchor(CTextLine* line, CSyntaxTag* tag, CScanSite* editor)
{
    const bool keepOpenBrace = tag->HasOption(0x4000000);
    CSyntaxTag* start = CSyntaxTag::FindTagBefore(0, line, tag);
    CSyntaxTag* anchor = start;
    while (anchor && !IsAnchor(anchor, line))
        anchor = anchor->m_isOpen ? static_cast<CSyntaxTag*>(anchor->m_prev) : anchor->FindPartner();
    int level = 0;
    CSyntaxTag* walk = nullptr;
    if (anchor) {
        level = IndentColumns(*anchor->Line(), editor ? editor->TabSettings().indentWidth : 4);
        walk = anchor;
    } else if (CSyntaxTag* root = editor ? editor->FirstTag() : nullptr; root && root != start) {
        walk = root->m_next;
    }
    for (; walk; walk = walk->m_next) {
        if (walk->Line() == line)
            break;
        level += walk->GetNestingStep();
        if (walk == start)
            break;
    }
    return AdjustAtFirstNonBlank(level, line, editor, keepOpenBrace);
}

int CSharpModeIndent(CSyntaxTag* tag, CTextLine* line, CScanSite* editor)
{
    if (!line || !tag)
        return -1;
    const bool relative = CSharpSettingsOf(editor).autoIndentOption == 2;
    const int level = relative ? IndentByAnchor(line, tag, editor) : IndentByDepth(tag, line, editor);
    return std::max(level, 0);
}

std::optional<int> CaseLabelIndent(CScanSite* editor, CTextLine* line)
{
    if (!line)
        return std::nullopt;
    const int first = markup::FirstNonBlank(line->Text());
    CSyntaxTag* label = line->FindTagEntry(first, JAVACASESTATEMENTTAG);
    if (!IsOpenCaseTag(label) || label->m_column != first)
        return std::nullopt;
    return label->GetIndent(editor, nullptr, line, false, QChar());
}
