/*
 * Sets up and takes down the editor view tests: text goes through a file into a document, the
 * document into a view in its own window, and helpers turn rows into mouse points or read lines
 * back for comparison. The windows kept in m_windows own the views, so a view pointer is good only
 * until TearDown.
 */
#include "EditorTestSupport.h"

#include "documents/SourceDoc.h"
#include "editor/EditorSettings.h"
#include "editor/TextMetrics.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

void EditorTest::SetUp()
{
    DocumentTest::SetUp();
    EditorSettings() = CEditorSettings();
    // Short, so that tests that wait one out stay quick.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(150);
}

void EditorTest::TearDown()
{
    // Destroying a window destroys its view too, so this comes before the base class's teardown,
    // while the documents are still there.
    m_windows.clear();
    Settle();
    DocumentTest::TearDown();
}

CSourceDoc* EditorTest::OpenText(const QByteArray& text, const QString& name)
{
    return Open(Write(name, text));
}

CSourceEdit* EditorTest::MakeView(CSourceDoc* document, QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new CSourceEdit;
    // The layout makes the window the view's parent, which is why the bare pointer needs no
    // delete.
    layout->addWidget(view);
    document->AddView(view);
    view->ConfigureFromTemplate();
    view->OnInitialUpdate();
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view->setFocus();
    QApplication::setActiveWindow(window.get());
    Settle();
    m_windows.push_back(std::move(window));
    return view;
}

void EditorTest::Settle()
{
    // Handling one event may post another, so a single round might not be enough.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // processEvents may leave deferred deletions waiting when no event loop runs, so they are sent
    // explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPoint EditorTest::PointAt(const CSourceEdit& view, int row, int x)
{
    const QPoint origin = view.RowOrigin(row);
    return QPoint(origin.x() + x, origin.y() + view.Geometry().lineHeight / 2);
}

std::vector<int> EditorTest::ModelWidths(const CSourceEdit& view, const QString& line)
{
    const QFontMetrics metrics(view.Metrics().Font());
    std::vector<int> widths(std::size_t(line.size()) + 1, 0);
    int x = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        widths[std::size_t(i)] = x;
        const QChar c = line[i];
        if (c == u'\t') {
            // A tab always advances: with tabPixels 32, x = 40 goes to 64, and x = 32 also goes to
            // 64, not 32.
            x = (x / view.Geometry().tabPixels + 1) * view.Geometry().tabPixels;
        } else if (c.isHighSurrogate() && i + 1 < line.size()) {
            // The caret never stands between the two halves: both offsets measure the pair's start.
            widths[std::size_t(i + 1)] = x;
            x += metrics.horizontalAdvance(line.mid(i, 2));
            ++i;
        } else {
            x += metrics.horizontalAdvance(c);
        }
    }
    widths[std::size_t(line.size())] = x;
    return widths;
}

QString DocumentLines(CSourceDoc* document)
{
    QStringList lines;
    for (int i = 0; i <= document->TextModel().LineIndex().LastLine(); ++i)
        lines << document->TextModel().GetLine(i)->Text();
    // No line feed follows the last line, so a file holding "a\nb\n" reads back as "a\nb".
    return lines.join(u'\n');
}

void ExpectIndexConsistent(CSourceDoc* document)
{
    const std::optional<QString> fault = document->TextModel().LineIndex().Check();
    EXPECT_FALSE(fault.has_value()) << (fault ? fault->toStdString() : std::string());
}

QByteArray NumberedText(int count, const QByteArray& prefix, const QByteArray& suffix)
{
    // A count of 2 with prefix "n" and suffix ";" gives "n0;\nn1;\n"; a count of 0 gives empty
    // text.
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += prefix + QByteArray::number(i) + suffix + '\n';
    return text;
}
