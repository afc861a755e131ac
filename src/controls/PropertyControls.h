#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

// The controls that list and property dialogs place on their forms, telling
// their owner what happened through signals named after the messages the
// owners answer. User-interface thread.

// A list of check boxes in list order (it never sorts). A mouse click or
// double click that changed a row's check tells the owner (`checkChanged`
// with the row); a click that left the check as it was tells nothing, nor
// does a change made by the program. Disabled rows show grey text.
class CNotifyCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CNotifyCheckListBox(QWidget* parent = nullptr);

    // Appends a row with a check box.
    QListWidgetItem* AddRow(const QString& text, bool checked = false);
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);

signals:
    void checkChanged(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ReportChange();

    int m_pressedRow = -1;
    Qt::CheckState m_pressedState = Qt::Unchecked;
};

// The property list's in-place editor: a frameless one-line edit.
class CPropertyEdit : public QLineEdit {
public:
    explicit CPropertyEdit(QWidget* parent = nullptr);
};

// The property list's drop-down of choices: it hides when it loses the
// focus, and a click released inside it hides it and tells the owner
// (`picked`) that its current row is the choice.
class CPropertyDropList : public QListWidget {
    Q_OBJECT

public:
    explicit CPropertyDropList(QWidget* parent = nullptr);

signals:
    void picked();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The property list: a report of name and value rows with one selection. A
// left press on a row does not select it but tells the owner where it was
// (`hover` with the point, posted, so the owner handles it after the click);
// a press elsewhere, and every scroll, tells the owner first that no row was
// hit (`hoverNothing`). Starting to drag a column divider tells the owner
// (`placeEditor`, posted) once per drag.
class CPropertyListCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CPropertyListCtrl(QWidget* parent = nullptr);

signals:
    void hover(Qt::KeyboardModifiers modifiers, QPoint point);
    void hoverNothing();
    void placeEditor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SectionResized();

    bool m_headerPressed = false; // the mouse button is down on the header
    bool m_dividerDragged = false; // this press's drag has been reported
};
