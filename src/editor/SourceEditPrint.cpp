#include "base/HelperPreferences.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/EditorPalette.h"
#include "editor/EditorPrinter.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

// The Print command: the print dialog (with the Selection choice when text
// is selected), then the rows laid out by CSourcePrinter with the kind's
// header script or the default header of title, page numbers and date.

namespace {

constexpr QStringView BlackAndWhitePreference = u"Print In Black And White";

} // namespace

QString CSourceEdit::PrintHeaderText(int page, int pageCount) const
{
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    const QString script = kind ? kind->EventScript(u"onGetPrintHeader.script"_s) : QString();
    if (!script.isEmpty() && IsScriptHostAvailable()) {
        const platform::Variant editor(const_cast<CSourceEdit*>(this)->GetEditorDispatch(true));
        const platform::Variant pageArgument(page), countArgument(pageCount);
        platform::Variant result;
        if (RunScriptOnEventArgs(script, &result, &editor, &pageArgument, &countArgument) && !result.IsEmpty()
            && !result.IsNull())
            return VariantToString(result);
    }
    const CSourceDoc* document = Document();
    const QString title = document ? document->GetTitle() : windowTitle();
    QDateTime when = QDateTime::currentDateTime();
    const QString path = document ? document->GetPathName() : QString();
    if (!title.contains(u'*') && !path.isEmpty() && QFileInfo::exists(path))
        when = QFileInfo(path).lastModified();
    return u"%1 - page %2 of %3, %4"_s.arg(title).arg(page).arg(pageCount).arg(
        QLocale().toString(when, QLocale::LongFormat));
}

CPrintOptions CSourceEdit::PrintOptions(bool selection) const
{
    CPrintOptions options;
    if (selection && HasSelection()) {
        options.firstRow = m_selStart.m_row;
        // A selection that ends at a row's start leaves that row out.
        options.lastRow = m_selEnd.m_char > 0 ? m_selEnd.m_row : m_selEnd.m_row - 1;
    }
    options.lineNumbers = EditorSettings().showLineNumbers;
    options.blackAndWhite = GetNamedPreference(BlackAndWhitePreference.toString(), false);
    options.font = EditorPalette().PrinterFont();
    options.tabWidth = TabWidth();
    options.header = [this](int page, int pageCount) { return PrintHeaderText(page, pageCount); };
    return options;
}

bool CSourceEdit::PrintTo(QPrinter& printer, bool selection, int fromPage, int toPage)
{
    CPrintOptions options = PrintOptions(selection);
    if (!options.blackAndWhite && printer.colorMode() != QPrinter::Color)
        options.blackAndWhite = true;
    CSourcePrinter job(*this, printer, std::move(options));
    return job.Print(fromPage, toPage);
}

void CSourceEdit::OnFilePrint()
{
    QPrinter& printer = ProgramPrinter();
    // The job is named by the file's own name: the title may be a path with a
    // modified mark, which the print dialog would make into a PDF file name.
    const CSourceDoc* document = Document();
    QString jobName = document ? document->GetTitle() : QString();
    if (document && !document->GetPathName().isEmpty())
        jobName = QFileInfo(document->GetPathName()).fileName();
    if (jobName.isEmpty())
        jobName = windowTitle();
    if (jobName.endsWith(u'*'))
        jobName.chop(1);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, this);
    if (HasSelection()) {
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
        if (m_selEnd.m_row > m_selStart.m_row + 1)
            printer.setPrintRange(QPrinter::Selection);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool selection = printer.printRange() == QPrinter::Selection;
    const bool pages = printer.printRange() == QPrinter::PageRange;
    if (!PrintTo(printer, selection, pages ? printer.fromPage() : 1, pages ? printer.toPage() : 0))
        platform::DoMessageBox(
            u"Could not start print job."_s, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
