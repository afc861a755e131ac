/*
 * Drives one check from start to end: it sets up the run's shared state, scans the page text into
 * a model, executes the page, then closes what is left on the context stack. The options and the
 * evaluation budget are shared by the whole run, so they are set before the page node is made.
 */
#include "checker/SyntaxCheck.h"

#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/EvaluationBudget.h"
#include "checker/HtmlScanner.h"
#include "checker/HtmlTagTable.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

void CheckPage(const QString& text, const QString& path, const CSyntaxCheckOptions& options)
{
    CHtmlPageOM* page = NewNode<CHtmlPageOM>(path);
    SetCurrentPage(page);
    PushContext(page);
    PushContext(TopWindow());
    CHtmlScanner scanner(text, page, path);
    WriteCheckText(checktext::BeginCheck.toString());
    scanner.Run();
    WriteCheckText(checktext::PageLoaded.toString());
    page->Execute();
    WriteCheckText(checktext::EventsEvaluated.toString());
    // Nodes come off top first, so the window, pushed after the page, gets its CheckEnd before the
    // page does.
    while (!IsContextEmpty()) {
        CObjectModel* node = PopContext();
        if (!node)
            break;
        node->CheckEnd();
    }
    WriteCheckText(checktext::EndCheck.toString());
    if (options.objectModel) {
        page->DumpObjectModel();
        WriteCheckText(checktext::EndObjectModelDump.toString());
    }
}

} // namespace

void RunSyntaxCheck(const QString& text, const QString& path, const CSyntaxCheckOptions& options)
{
    BuildHtmlTagTable();
    SetCheckOptions(options);
    ResetEvaluationBudget();
    FreeObjectModel();
    try {
        CheckPage(text, path, options);
    } catch (const std::exception& error) {
        // Only a failure of the machine (memory) gets here: the model is
        // freed all the same and the user learns that the check is cut short.
        WriteCheckText(checktext::CheckFailed.toString().arg(QString::fromLocal8Bit(error.what())));
    }
    FreeObjectModel();
}
