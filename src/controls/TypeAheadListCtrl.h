#pragma once

#include <QString>
#include <QTreeWidget>

// A report list in which the user picks a row by typing the beginning of its
// first column's text, moves or extends the selection with the navigation
// keys, and whose owner learns of selection changes (`selectionNotified`) and
// of an accepting double click (`accepted`), both delivered after the key or
// click was handled. Typed letters, digits, '.', '_', '$', '-' and blanks
// collect in a search text: the first row (from the top) whose text begins
// with it, without regard to case, becomes the selection; a key that matches
// nothing is dropped again, so the search text keeps the longest beginning
// that matched. Backspace drops a character. A navigation key empties the
// search text; with Shift it extends the selection from the anchor, the row
// the last match or plain move selected. Column fitting keeps the columns
// filling the width less one pixel, only the last one growing or shrinking.
// User-interface thread.
class CTypeAheadListCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CTypeAheadListCtrl(QWidget* parent = nullptr);

    // A key press; true when the list handled it. Also what the owner calls
    // for key presses that reach it instead of the list.
    bool OnTypedChar(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
    void DeselectAll();
    bool MoveSelection(int qtKey);
    bool ExtendSelection(int qtKey);
    void FitLastColumn(int width);

    const QString& SearchText() const noexcept { return m_searchText; }
    int AnchorIndex() const noexcept { return m_anchorIndex; }
    // The first selected row, -1 when none.
    int FirstSelectedRow() const;

signals:
    void selectionNotified();
    void accepted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Search();
    void SetRowState(int row, bool selected);
    void ScrollTo(int row);
    void NotifySelection();

    bool m_fitting = false; // set while FitLastColumn runs
    QString m_searchText;
    int m_anchorIndex = -1;
};
