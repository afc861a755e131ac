#pragma once

#include <QFont>
#include <QWidget>

struct CViewGeometry;

// The column ruler a source editor shows above its text while "Show Ruler"
// is on: a tick per column, a longer one every fifth, the column number every
// tenth, lined up with the text's columns and following its horizontal
// scrolling. It reads the view's geometry when it paints; the view tells it
// when that may have changed (Follow). Owned by the view; UI thread only.
class CEditorRuler final : public QWidget {
    Q_OBJECT
public:
    CEditorRuler(const CViewGeometry& geometry, QWidget* parent);

    // The editor font: the ruler's numbers and its height follow it.
    void SetEditorFont(const QFont& font);
    // Repaints when the text's columns moved since the last paint.
    void Follow();
    int RulerHeight() const;
    // The x of a column's left edge in the ruler (which starts where the text area's window does).
    int ColumnX(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CViewGeometry& m_geometry;
    int m_paintedOrigin = -1;
    int m_paintedCharWidth = -1;
    int m_paintedMargin = -1;
};
