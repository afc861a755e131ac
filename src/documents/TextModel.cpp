#include "documents/TextModel.h"

#include "documents/UndoHistory.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

// What the line store tells the model while lines are built or removed
// without an edit (a load, lines taken out whole): lengths widen the index,
// new text waits in the scan range.
class CTextModel::CLoadSite final : public CLineEditSite {
public:
    explicit CLoadSite(CTextModel& model)
        : m_model(model)
    {
    }
    CTabSettings TabSettings() const override { return m_model.m_host.LoadTabSettings(); }
    // There is no scanner here: the line waits for the view's.
    void RecolorLine(CTextLine& line, int) override { m_model.WidenScanRange(line.LineNumber()); }
    void LineNeedsScan(int lineNumber) override { m_model.WidenScanRange(lineNumber); }
    void LineLengthDidChange(int length) override { m_model.m_lineIndex.UpdateMaxLineLength(length); }
    void LineNeedsRepaint(CTextLine&) override { }

private:
    CTextModel& m_model;
};

// What the line store tells the model while the edit functions change lines
// (TextModelEdit.cpp): the edits decide themselves when a line is rescanned
// and what the clients hear.
class CTextModel::CEditSite final : public CLineEditSite {
public:
    explicit CEditSite(CTextModel& model)
        : m_model(model)
    {
    }
    CTabSettings TabSettings() const override
    {
        // Edits never convert blanks to tabs; that is for loading a file. The
        // edit functions expand inserted tabs themselves, as their caller says.
        CTabSettings settings = m_model.EditTabSettings();
        settings.openConversion = false;
        settings.tabsAsSpaces = false;
        return settings;
    }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int length) override { m_model.UpdateMaxLineLength(length); }
    void LineNeedsRepaint(CTextLine&) override { }
    // Tags an edit moved or removed may have coloured later lines.
    void MarkLinesForRecolor(CTextLine& line, int lastLine) override
    {
        m_model.Coloring().MarkLinesForRecolor(line, lastLine);
    }

private:
    CTextModel& m_model;
};

CTextModel::CTextModel(CTextModelHost& host)
    : m_host(host)
    , m_coloring(std::make_unique<CDocumentColoring>(m_lineIndex))
    , m_loadSite(std::make_unique<CLoadSite>(*this))
    , m_editSite(std::make_unique<CEditSite>(*this))
    , m_history(std::make_unique<CUndoHistory>())
{
}

CTextModel::~CTextModel()
{
    // Records refer to the text, and the colouring's tags live on the lines.
    m_history.reset();
    m_coloring.reset();
    m_blocks.clear();
    m_markers.clear();
    m_otherMarkers.clear();
    m_lineIndex.FreeAllLines();
}

CLineEditSite& CTextModel::LoadSite() noexcept
{
    return *m_loadSite;
}

CLineEditSite& CTextModel::QuietSite()
{
    return *m_editSite;
}

void CTextModel::FreeAllLines()
{
    m_coloring->ForgetAllLines();
    // The blocks and maps point at markers that their lines own.
    m_blocks.clear();
    m_markers.clear();
    m_otherMarkers.clear();
    m_lineIndex.FreeAllLines();
}

void CTextModel::ResetToOneEmptyLine()
{
    const int previousCount = LineCount();
    FreeAllLines();
    m_lineIndex.Reserve(0, std::max(previousCount, 100));
    m_foldStream = CLineFoldStream();
    m_lineIndex.AppendLine(CTextLinePool::Instance().Alloc(nullptr));
}
