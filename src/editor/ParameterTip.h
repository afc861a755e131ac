#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class CSourceEdit;

// The small popup an editor shows under the caret while the user types the
// arguments of a call: it names the argument being typed by its number and
// text. Completion scripts open it (Editor.showAutocompletePopup). The
// keyboard focus stays with the editor; the tip watches what reaches the
// editor to count commas and brackets, follows the caret, and closes when
// the call's closing bracket is typed, when the argument list is exhausted,
// on End or Escape (which the editor then does not get), or on a click on
// the tip or outside the editor. Tips nest on the program's tip stack:
// opening one hides the one before, closing it shows that one again at the
// caret. The tip deletes itself when it closes. User-interface thread only.
class CParameterTip final : public QWidget {
public:
    // Opens a tip over the editor; it lives until it closes.
    static CParameterTip* Create(CSourceEdit& editor, const QString& prefix, const QString& parameters);
    ~CParameterTip() override;

    int CurrentIndex() const noexcept { return m_current; }
    // What the tip shows: the prefix, "n: " and the current parameter, and
    // ", ..." while more follow.
    QString ShownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CParameterTip(CSourceEdit& editor, const QString& prefix, const QString& parameters);
    // Places the tip below the caret's line, kept inside the editor.
    void PlaceAtCaret();
    void PlaceAt(QPoint screen);
    bool OnKey(QKeyEvent& key);
    bool OnMouse(QObject* watched, QMouseEvent& mouse);
    void Close();

    QPointer<CSourceEdit> m_editor;
    QString m_prefix;
    QStringList m_parameters; // never empty
    int m_current = 0;
    int m_depth = 1; // the call's opening bracket is already typed
    bool m_closing = false;
};
