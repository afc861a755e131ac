#pragma once

#include <QWidget>

// A ruler beside the visual editor's page, in page pixels at 100 percent:
// a short mark every 10 pixels, a longer one every 50 and a numbered one
// every 100. Its first `lead` pixels stay empty (the corner above a
// vertical ruler). It follows the page's scrolling (SetOrigin), so that a mark
// stands beside the page pixel it names. Drawn in the editor's colours: the
// "background margin" class behind, the "line numbers" class for marks and
// numbers, in the editor font; read at every paint, so a changed colour
// shows at once. UI thread only.
class CDesignRuler : public QWidget {
    Q_OBJECT

public:
    CDesignRuler(Qt::Orientation orientation, int lead, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const noexcept { return m_orientation; }
    // The page coordinate shown at the ruler's start (the page's scroll position).
    void SetOrigin(int origin);
    int Origin() const noexcept { return m_origin; }
    // Across the ruler, in pixels: room for a number and the longest mark.
    static int Thickness();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintMarks(class QPainter& painter) const;

    Qt::Orientation m_orientation;
    int m_lead; // pixels before the page's left edge
    int m_origin = 0;
};
