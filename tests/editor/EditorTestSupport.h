#pragma once

#include "documents/DocumentTestSupport.h"
#include "editor/SourceEdit.h"

#include <QWidget>
#include <memory>

class CSourceDoc;

// A source document opened from a file without a window, and source editor
// views of it shown offscreen at a fixed size, for the editor view's tests.
// The editor settings start from their defaults in every test.
class EditorTest : public DocumentTest {
public:
    // The client point in the middle of a row, at distance x from column 0.
    static QPoint PointAt(const CSourceEdit& view, int row, int x);

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the text to a file and opens it (no frame, no document area).
    CSourceDoc* OpenText(const QByteArray& text, const QString& name = QStringLiteral("edited.txt"));
    // A shown, focused view of the document, `size` pixels large.
    CSourceEdit* MakeView(CSourceDoc* document, QSize size = QSize(640, 400));
    static void Settle();
    // The model of a line's widths: each character's own advance in the
    // view's font (a surrogate pair together), tabs to the next multiple of
    // tabPixels. Widths[i] is the distance from column 0 to offset i.
    static std::vector<int> ModelWidths(const CSourceEdit& view, const QString& line);

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

// count lines "<prefix><i><suffix>", each ending with a line feed.
QByteArray NumberedText(int count, const QByteArray& prefix, const QByteArray& suffix = QByteArray());

// The document's lines joined by line feeds.
QString DocumentLines(CSourceDoc* document);

// The document's own index passes its invariant check.
void ExpectIndexConsistent(CSourceDoc* document);
