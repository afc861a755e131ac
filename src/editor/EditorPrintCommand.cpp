/*
 * Takes a print command from the dialog to a finished job. Run names the job, shows the dialog and
 * turns the chosen range into arguments for PrintTo, which gathers the options and hands them to a
 * CSourcePrinter. The header is passed as a callback, so its text is made while the job is laid
 * out and again for the printed pages, by script or from the document's title and date.
 */
#include "editor/EditorPrintCommand.h"

#include "base/HelperPreferences.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/EditorPalette.h"
#include "editor/EditorPrinter.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView BlackAndWhitePreference = u"Print In Black And White";

} // namespace

QString CEditorPrintCommand::HeaderText(int page, int pageCount) const
{
    const CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    const QString script = kind ? kind->EventScript(u"onGetPrintHeader.script"_s) : QString();
    if (!script.isEmpty() && IsScriptHostAvailable()) {
        const platform::Variant editor(m_view.GetEditorDispatch(true));
        const platform::Variant pageArgument(page), countArgument(pageCount);
        platform::Variant result;
        // A failed script, or one that returns nothing, falls through to the default header.
        if (RunScriptOnEventArgs(script, &result, &editor, &pageArgument, &countArgument) && !result.IsEmpty()
            && !result.IsNull())
            return VariantToString(result);
    }
    const CSourceDoc* document = m_view.Document();
    const QString title = document ? document->GetTitle() : m_view.windowTitle();
    QDateTime when = QDateTime::currentDateTime();
    const QString path = document ? document->GetPathName() : QString();
    // The file's own date is used only when the title carries no star and the file exists.
    // Otherwise the printed text may differ from what is on disk, so the current time stands.
    if (!title.contains(u'*') && !path.isEmpty() && QFileInfo::exists(path))
        when = QFileInfo(path).lastModified();
    return u"%1 - page %2 of %3, %4"_s.arg(title).arg(page).arg(pageCount).arg(
        QLocale().toString(when, QLocale::LongFormat));
}

CPrintOptions CEditorPrintCommand::Options(bool selection) const
{
    CPrintOptions options;
    if (selection && m_view.HasSelection()) {
        // Whole rows are printed, whatever the columns: a selection from (3,5) to (8,0) gives rows
        // 3 to 7. Without a selection the range keeps the defaults of CPrintOptions.
        options.firstRow = m_view.SelStart().m_row;
        // A selection that ends at a row's start leaves that row out.
        options.lastRow = m_view.SelEnd().m_char > 0 ? m_view.SelEnd().m_row : m_view.SelEnd().m_row - 1;
    }
    options.lineNumbers = EditorSettings().showLineNumbers;
    options.blackAndWhite = GetNamedPreference(BlackAndWhitePreference.toString(), false);
    options.font = EditorPalette().PrinterFont();
    options.tabWidth = m_view.TabWidth();
    // The options may outlive this command object; the view they print does not.
    options.header = [&view = m_view](int page, int pageCount) {
        return CEditorPrintCommand(view).HeaderText(page, pageCount);
    };
    return options;
}

bool CEditorPrintCommand::PrintTo(QPrinter& printer, bool selection, int fromPage, int toPage)
{
    CPrintOptions options = Options(selection);
    // A printer not set to colour forces black text even when the preference is off.
    if (!options.blackAndWhite && printer.colorMode() != QPrinter::Color)
        options.blackAndWhite = true;
    CSourcePrinter job(m_view, printer, std::move(options));
    return job.Print(fromPage, toPage);
}

void CEditorPrintCommand::Run()
{
    // The printer is shared by the whole program, so choices made in an earlier dialog are still
    // set, and the job name has to be set anew each time.
    QPrinter& printer = ProgramPrinter();
    // The job is named by the file's own name: the title may be a path with a
    // modified mark, which the print dialog would make into a PDF file name.
    const CSourceDoc* document = m_view.Document();
    QString jobName = document ? document->GetTitle() : QString();
    if (document && !document->GetPathName().isEmpty())
        jobName = QFileInfo(document->GetPathName()).fileName();
    if (jobName.isEmpty())
        jobName = m_view.windowTitle();
    // A window title such as "notes.txt*" becomes "notes.txt".
    if (jobName.endsWith(u'*'))
        jobName.chop(1);
    printer.setDocName(jobName);
    platform::ModalDialog<QPrintDialog> dialog(&printer, &m_view);
    if (m_view.HasSelection()) {
        dialog->setOption(QAbstractPrintDialog::PrintSelection, true);
        // Selection is preselected only when the end row is at least two below the start: rows 3
        // to 5 qualify, rows 3 to 4 do not, though the user can still choose it.
        if (m_view.SelEnd().m_row > m_view.SelStart().m_row + 1)
            printer.setPrintRange(QPrinter::Selection);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog writes the user's choice into the printer, so the range is read only after it was
    // accepted. Anything but a page range prints from 1 to 0, meaning up to the last page.
    const bool selection = printer.printRange() == QPrinter::Selection;
    const bool pages = printer.printRange() == QPrinter::PageRange;
    if (!PrintTo(printer, selection, pages ? printer.fromPage() : 1, pages ? printer.toPage() : 0))
        platform::DoMessageBox(
            u"Could not start print job."_s, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
