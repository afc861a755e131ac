#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <optional>

class QAbstractScrollArea;

// The scroll bars of an editor view, which repaint only when what they show
// changes. An editor resets its bars' range and value for every line it adds
// or scrolls by, and in a long document the thumb does not move by a pixel
// for thousands of such changes; painting both bars anew each time cost more
// than the edit and the text's own repaint together (an Enter at the end of
// a 100 MB file). Hover, press and style changes repaint as in any bar.
// Owned by its view; UI thread only.
class CEditScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit CEditScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Gives the area a bar of this kind for each orientation. Call it after
    // setting the area's bar policies: a bar that is always on needs no new
    // layout of the area when its range changes, and the area's own layout
    // pass on every range change repaints both bars.
    static void Install(QAbstractScrollArea& area);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws from the slider's numbers.
    struct Look {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool empty = false;
        QStyle::State state;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    bool IsTransient() const;

    std::optional<Look> m_painted; // as last painted; none before the first paint
};
