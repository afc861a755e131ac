#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CSourceEdit;
class CTextLine;
class QPainter;
class QPrinter;

// The program's printer: its page setup (Print Setup) carries over to every print.
QPrinter& ProgramPrinter();

// What one print job of an editor view prints and how.
struct CPrintOptions {
    // Rows first to last of the view (shown lines only: folded blocks print
    // as their folded line).
    int firstRow = 0;
    int lastRow = -1;
    bool lineNumbers = true;
    bool blackAndWhite = false;
    QFont font;
    int tabWidth = 4;
    // Page margins in hundredths of a millimetre: left, top, right, bottom.
    int margins[4] = { 1270, 1270, 1270, 1270 };
    // The header of a page (page, page count); "page 0 of 0" asks only for
    // its number of lines. The job's default header when none is given.
    std::function<QString(int page, int pageCount)> header;
};

// Lays an editor view's rows out on printer pages and prints them: a header
// on every page (one or more lines, the part after a tab right-aligned, a
// rule below), then each row with its line number and fold mark, wrapped at
// the text width with at least one character on every printed line, in its
// colours or in black. A row that fits on a page is kept together; one
// taller than a page starts a page of its own and goes on over the next, so
// nothing is cut off. Made for one job on the user-interface thread.
class CSourcePrinter {
public:
    CSourcePrinter(const CSourceEdit& view, QPrinter& printer, CPrintOptions options);
    ~CSourcePrinter();

    int PageCount() const noexcept { return int(m_pages.size()); }
    // Printed lines one page holds below its header.
    int LinesPerPage() const noexcept { return m_linesPerPage; }
    // The printed lines a row's text needs at the text width.
    int PrintedLinesOf(const CTextLine& line);
    // Prints the pages from..to (1-based, clamped); false when the printer
    // could not be started.
    bool Print(int fromPage = 1, int toPage = 0);

private:
    // One printed line: a row and the units [start, end) of its text.
    struct Piece {
        int row;
        int start;
        int end;
        bool firstOfRow;
        double startX; // where `start` lies on the whole row, tabs expanded
    };
    // Where a printed line after a row's first starts: its offset and x.
    struct WrapPoint {
        int at;
        double x;
    };

    void SetUpMargins();
    void Paginate();
    std::vector<WrapPoint> WrapPoints(const CTextLine& line);
    double Advance(QChar c);
    void PrintPage(QPainter& painter, int page);
    int PrintHeader(QPainter& painter, const QString& header);
    void PrintPiece(QPainter& painter, const Piece& piece, double y);
    void DrawFoldMark(QPainter& painter, const CTextLine& line, double x, double y);
    QString HeaderText(int page) const;
    int HeaderLineCount() const;

    const CSourceEdit& m_view;
    QPrinter& m_printer;
    CPrintOptions m_options;
    QFontMetricsF m_metrics;
    double m_lineHeight = 1;
    double m_charWidth = 1;
    double m_left = 0, m_top = 0, m_right = 0, m_bottom = 0; // the drawing rectangle, in printer pixels
    double m_textLeft = 0;
    double m_textWidth = 1;
    int m_linesPerPage = 1;
    std::vector<std::vector<Piece>> m_pages;
    QHash<char16_t, double> m_advances;
};
