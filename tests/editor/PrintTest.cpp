// Printing an editor view to a PDF file, read back with poppler's pdftotext
// and pdfinfo: the header on every page with its page numbers, every line
// with its number, long lines wrapped with nothing lost, and the selection
// alone when it is asked for.

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorPrintCommand.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class PrintTest : public EditorTest {
protected:
    // The pages of a PDF print of the view, as pdftotext reads them.
    QStringList PrintPages(CSourceEdit& view, bool selection)
    {
        const QString path = m_output.filePath(u"print%1.pdf"_s.arg(++m_prints));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_TRUE(CEditorPrintCommand(view).PrintTo(printer, selection));
        const std::optional<QByteArray> info = testsupport::RunTool(u"pdfinfo"_s, { path });
        EXPECT_TRUE(info.has_value());
        const QRegularExpressionMatch pages
            = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(info.value_or(QByteArray())));
        const std::optional<QByteArray> text
            = testsupport::RunTool(u"pdftotext"_s, { u"-layout"_s, path, u"-"_s });
        EXPECT_TRUE(text.has_value());
        QStringList result = QString::fromUtf8(text.value_or(QByteArray())).split(u'\f');
        if (!result.isEmpty() && result.last().trimmed().isEmpty())
            result.removeLast();
        EXPECT_EQ(result.size(), pages.captured(1).toInt());
        return result;
    }

    QTemporaryDir m_output;
    int m_prints = 0;
};

} // namespace

TEST_F(PrintTest, EveryPageHasItsHeaderAndEveryLineIsPrinted)
{
    CSourceDoc* document = OpenText(NumberedText(300, "line "), u"numbered.txt"_s);
    CSourceEdit* view = MakeView(document);
    const QStringList pages = PrintPages(*view, false);
    ASSERT_GE(pages.size(), 3);
    QString all;
    for (int page = 0; page < pages.size(); ++page) {
        EXPECT_TRUE(pages[page].contains(u"numbered.txt - page %1 of %2"_s.arg(page + 1).arg(pages.size())))
            << pages[page].left(200).toStdString();
        all += pages[page];
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(all.contains(QRegularExpression(u"\\b%1:?\\s+line %2\\b"_s.arg(i + 1).arg(i)))) << i;
}

TEST_F(PrintTest, ALongLineWrapsWithNothingLostAndTheSelectionPrintsAlone)
{
    // 20000 characters without a blank: wrapped at the text width, every
    // character printed once.
    QByteArray longLine;
    for (int i = 0; i < 2000; ++i)
        longLine += QByteArray::number(i % 10).repeated(9) + 'x';
    CSourceDoc* document = OpenText("first\n" + longLine + "\nlast\n", u"long.txt"_s);
    CSourceEdit* view = MakeView(document);
    const QStringList pages = PrintPages(*view, false);
    ASSERT_GE(pages.size(), 1);
    QString printed;
    for (const QString& page : pages) {
        for (QString line : page.split(u'\n')) {
            line = line.trimmed();
            // The wrapped pieces: runs of digits and x only (the line number stands before the first).
            if (const QRegularExpressionMatch piece = QRegularExpression(u"([0-9x]{20,})$"_s).match(line);
                piece.hasMatch())
                printed += piece.captured(1);
        }
    }
    EXPECT_TRUE(printed.endsWith(QString::fromLatin1(longLine.right(1000))));
    EXPECT_EQ(printed.count(u'x'), 2000);

    // Only the selected rows.
    view->SetSelectionLines(CTextPos(2, 0), CTextPos(2, 4));
    const QStringList selected = PrintPages(*view, true);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_TRUE(selected[0].contains(u"last"_s));
    EXPECT_FALSE(selected[0].contains(u"first"_s));
}

TEST_F(PrintTest, AMillionCharacterLinePrintsWholeOverManyPages)
{
    // Each printed line starts where the last one ended, so the job's cost
    // grows with the text, not with its square.
    QByteArray longLine;
    for (int i = 0; i < 100'000; ++i)
        longLine += QByteArray::number(i % 100'000).rightJustified(9, '0') + 'x';
    CSourceDoc* document = OpenText("first\n" + longLine + "\nlast\n", u"million.txt"_s);
    CSourceEdit* view = MakeView(document);
    const QStringList pages = PrintPages(*view, false);
    ASSERT_GE(pages.size(), 2);
    QString printed;
    for (int page = 0; page < pages.size(); ++page) {
        EXPECT_TRUE(pages[page].contains(u"million.txt - page %1 of %2"_s.arg(page + 1).arg(pages.size())));
        for (QString line : pages[page].split(u'\n')) {
            line = line.trimmed();
            if (const QRegularExpressionMatch piece = QRegularExpression(u"([0-9x]{20,})$"_s).match(line);
                piece.hasMatch())
                printed += piece.captured(1);
        }
    }
    EXPECT_EQ(printed.size(), longLine.size());
    EXPECT_TRUE(printed == QString::fromLatin1(longLine));
    EXPECT_TRUE(pages.last().contains(u"last"_s));
}

TEST_F(PrintTest, ThePrintJobIsNamedByTheFileNameAlone)
{
    // The document's title may be a path with a modified mark; the job, and
    // the PDF file the print dialog offers, take the file's own name.
    CSourceDoc* document = OpenText("text\n", u"report.txt"_s);
    CSourceEdit* view = MakeView(document);
    document->SetModifiedFlag(true);
    QString jobName;
    bool asked = false;
    QTimer::singleShot(0, view, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        jobName = dialog->printer()->docName();
        dialog->reject();
    });
    EXPECT_TRUE(view->OnCommand(editorcmd::Print));
    EXPECT_TRUE(asked);
    EXPECT_EQ(jobName.toStdString(), "report.txt");
}
