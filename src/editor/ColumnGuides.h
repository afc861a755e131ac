#pragma once

#include <QPointer>

class CEditorRuler;
class QAbstractScrollArea;
class QFont;
class QLabel;
struct CViewGeometry;

// The marks a source editor view shows for columns of its text: the column
// ruler in a band above the text while "Show Ruler" is on, and the overlay
// picture at the overlay column while "Show Overlay" is on. Both follow the
// view's geometry; the view keeps the band free (it owns its margins). Owned
// by the view; UI thread only.
class CColumnGuides {
public:
    CColumnGuides(QAbstractScrollArea& view, const CViewGeometry& geometry);
    CColumnGuides(const CColumnGuides&) = delete;
    CColumnGuides& operator=(const CColumnGuides&) = delete;

    // Makes the ruler with `font`, or takes it away, as "Show Ruler" says;
    // nothing while the ruler is not allowed. Answers the height of the band
    // the view keeps free above its text: 0 without a ruler.
    int UpdateRuler(const QFont& font);
    // A pane of a split window's second row carries no ruler; the first row's panes do.
    void AllowRuler(bool allowed);
    // Puts the ruler in its band, over the text area's columns.
    void PlaceRuler();
    // Scrolling repainted the text: the ruler's columns follow it.
    void FollowText();
    // Shows the overlay picture at its column, hides it while that column is
    // scrolled out of the view, and drops it while the setting is off.
    void PositionOverlay();

private:
    QAbstractScrollArea& m_view;
    const CViewGeometry& m_geometry;
    QPointer<CEditorRuler> m_ruler; // attached while "Show Ruler" is on
    QPointer<QLabel> m_overlay;
    bool m_rulerAllowed = true;
};
