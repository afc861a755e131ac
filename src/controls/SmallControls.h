#pragma once

#include "controls/PanelColors.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

// The small controls several windows share. The ones that paint in the panel
// colours (PanelColors.h) follow the colour settings; their notifications to
// their owners are signals, named after the messages the owners answer.
// User-interface thread.

// Draws list and combo items as the panels do: a selected item in the
// selection colours, any other in the panel text colour on the panel
// background, the text on one line, vertically centred, in the given font
// (the view's own font when none is set). An empty item measures as a blank,
// so it keeps the height of a line of text.
class CPanelItemDelegate : public QStyledItemDelegate {
public:
    explicit CPanelItemDelegate(QObject* parent, PanelFont font = PanelFont::Keep);
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void SetFont(PanelFont font) { m_font = font; }

private:
    QFont FontFor(const QStyleOptionViewItem& option) const;

    PanelFont m_font;
};

// A list box whose double click accepts the owner's choice (the dialogs end
// as with OK): `accepted` is delivered after the double click was handled.
class CChoiceListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CChoiceListBox(QWidget* parent = nullptr);

signals:
    void accepted();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A one-line edit in the panel colours and the controls font that can run a
// script function when Enter goes down: the function `returnHandler` of the
// script `scriptFile` (both must be set), once per press however long Enter
// is held, with the field's painting held back meanwhile; the field keeps the
// focus. A disabled field shows the desktop's disabled colours.
class CColorEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CColorEdit(QWidget* parent = nullptr);

    void SetScriptFile(const QString& path) { m_scriptFile = path; }
    void SetReturnHandler(const QString& function) { m_returnHandler = function; }
    const QString& ScriptFile() const noexcept { return m_scriptFile; }
    const QString& ReturnHandler() const noexcept { return m_returnHandler; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString m_scriptFile;
    QString m_returnHandler;
    bool m_enterDown = false;
};

// A static text with a font, text colour and background of its own, the text
// drawn once in the middle (the Syntax Colors dialog's preview of a class).
class CFontStatic : public QWidget {
public:
    explicit CFontStatic(QWidget* parent = nullptr);

    // Takes a copy of the font.
    void SetFont(const QFont& font);
    void SetText(const QString& text);
    void SetColors(const QColor& text, const QColor& background);
    const QString& Text() const noexcept { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_textColor = Qt::black;
    QColor m_background = Qt::white;
    QString m_text;
    QFont m_font;
};

// A combo box drawn in the panel colours whose edit part (when it has one) is
// a CColorEdit. It tells its owner of a new selection (`selectionChanged`)
// and of Enter typed in it or in its edit part (`enterPressed`), which goes
// no further; both carry its control id (its object name as a number).
class COwnerDrawComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit COwnerDrawComboBox(QWidget* parent = nullptr, bool editable = true);

    // Draw the items in the workspace font instead of the controls font.
    void SetWorkspaceFont(bool on);
    CColorEdit* Edit() const noexcept { return m_edit; }
    int ControlId() const;

signals:
    void selectionChanged(int controlId);
    void enterPressed(int controlId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPanelItemDelegate* m_delegate;
    CColorEdit* m_edit = nullptr; // the edit part, a child of the combo box
};

// A list box drawn in the panel colours; Enter in it tells the owner
// (`enterPressed`, delivered after the key was handled) and goes no further.
class COwnerDrawListBox : public QListWidget {
    Q_OBJECT

public:
    explicit COwnerDrawListBox(QWidget* parent = nullptr);

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
