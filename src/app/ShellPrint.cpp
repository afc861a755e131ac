// Printing a file named on the command line (-p, -pt): the file opens
// hidden, prints without a dialog and the process ends.

#include "app/IdeApp.h"
#include "documents/DocManager.h"
#include "documents/Document.h"
#include "editor/EditorPrintCommand.h"
#include "editor/EditorPrinter.h"
#include "editor/SourceEdit.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace {

// Points the printer at the printer named; a name that is a ".pdf" path
// makes it a PDF file there, as a print to a file would. The reason when
// there is no such printer.
std::optional<QString> ChoosePrinter(QPrinter& printer, const QString& name)
{
    if (name.isEmpty()) {
        if (QPrinterInfo::defaultPrinter().isNull())
            return u"there is no default printer"_s;
        printer.setPrinterName(QPrinterInfo::defaultPrinterName());
        return std::nullopt;
    }
    if (name.endsWith(u".pdf"_s, Qt::CaseInsensitive)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QFileInfo(name).absoluteFilePath());
        return std::nullopt;
    }
    if (QPrinterInfo::printerInfo(name).isNull())
        return u"there is no printer named \"%1\""_s.arg(name);
    printer.setPrinterName(name);
    return std::nullopt;
}

} // namespace

bool CIdeApp::PrintShellFile()
{
    const QString path = QFileInfo(m_cmdInfo.m_strFileName).absoluteFilePath();
    const auto fail = [&](const QString& reason) {
        const QString text = u"Error: The file \"%1\" was not printed: %2."_s.arg(path, reason);
        WriteLogLine(text);
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(u"there is no such file"_s);
    CDocument* document = m_docManager ? m_docManager->OpenDocumentFileEx(path) : nullptr;
    auto* view = document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
    if (!view)
        return fail(u"it could not be opened"_s);
    QPrinter& printer = ProgramPrinter();
    const bool printTo = m_cmdInfo.m_nShellCommand == CIdeCommandLineInfo::FilePrintTo;
    if (const std::optional<QString> missing
        = ChoosePrinter(printer, printTo ? m_cmdInfo.m_strPrinterName : QString()))
        return fail(*missing);
    printer.setDocName(QFileInfo(path).fileName());
    if (!CEditorPrintCommand(*view).PrintTo(printer, false))
        return fail(u"the print job could not be started"_s);
    WriteLogLine(u"Printed \"%1\"."_s.arg(path));
    return true;
}
