#pragma once

#include "editor/EditorPrinter.h"

#include <QString>

class CSourceEdit;
class QPrinter;

// The Print command of a source editor: the print dialog (with the Selection
// choice when text is selected), then the rows laid out by CSourcePrinter
// with the kind's header script or the default header of title, page
// numbers and date. Made for one command over a view; UI thread only.
class CEditorPrintCommand {
public:
    explicit CEditorPrintCommand(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    // The print dialog, then the job; a job that cannot start is reported.
    void Run();
    // Prints the document, or the selected rows, on a printer made by the
    // caller (a PDF file in tests); pages from..to, 0 for the last.
    bool PrintTo(QPrinter& printer, bool selection, int fromPage = 1, int toPage = 0);
    CPrintOptions Options(bool selection) const;
    // The kind's header script's text, or "<title> - page n of m, <date>".
    QString HeaderText(int page, int pageCount) const;

private:
    CSourceEdit& m_view;
};
