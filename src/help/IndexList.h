#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>

class CHelpIndex;

// The keyword list of the Index pane: the keywords of the help index's view,
// one a line, drawn only where visible (each line's keyword is decoded from
// its entry word when painted, so a view of any size costs nothing until
// shown). Typing elsewhere scrolls it to where a text would stand; an entry
// opens on double-click, Alt+click or Enter. Places count from 1 as the
// view's entries do.
class CIndexList final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CIndexList(QWidget* parent = nullptr);

    // Shows the index's view (null: "Preparing Index..."), keeping top and
    // selection; the scroll bar starts again at the first entry.
    void SetIndex(const CHelpIndex* index);
    // Makes the first entry whose keyword is not less than the text the top
    // line; past the last entry when every keyword is less.
    void ScrollToText(const QString& text);
    void UpdateScrollBar();

    std::int32_t Top() const noexcept { return m_top; }
    std::int32_t Selected() const noexcept { return m_selected; }
    // The entry word of the selection; 0 when nothing is selected.
    std::uint32_t SelectedEntry() const;
    int LineHeight() const noexcept { return m_lineHeight; }
    // The number of whole lines that fit.
    int Rows() const;

signals:
    // An entry to open: double-click, Alt+click or Enter.
    void EntryOpened(std::uint32_t word);
    // The selection was made by a click.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    bool IsSelectable(std::int32_t place) const;
    // The place of the line at a point of the viewport; -1 above the text.
    std::int32_t PlaceAt(const QPoint& point) const;
    void Select(std::int32_t place, std::int32_t top);
    void MeasureFont();

    const CHelpIndex* m_index = nullptr;
    std::int32_t m_top = 1;
    std::int32_t m_selected = -1;
    int m_lineHeight = 12;
    bool m_settingScroll = false;
};
