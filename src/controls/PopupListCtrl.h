#pragma once

#include "controls/Popup.h"

#include <QListWidget>
#include <functional>

// The choice list of a popup (completion lists and the like): the user
// picks a row by typing its beginning, with the navigation keys or the
// mouse; Tab, Enter, Insert, '(' or a click on a row chooses it, Escape
// cancels. Typed characters collect in a prefix and select the first row
// that begins with it without regard to case; a character that matches
// nothing, and Escape, end the list and hand the characters typed into it
// (and that character) on to the window that had the keys. The prefix may
// start with the part of a name that window holds already, which is not
// handed back. Lists nest: a new one hides the one shown before it, which
// shows again when the new one goes. The creator hears of
// the chosen row through its handler. User-interface thread.
class CPopupListCtrl final : public QListWidget, public IPopupHandler {
public:
    using ChosenHandler = std::function<void(int row)>;

    CPopupListCtrl(const QString& name, ChosenHandler chosen);
    ~CPopupListCtrl() override;

    const QString& Name() const noexcept { return m_name; }
    const QString& TypedPrefix() const noexcept { return m_prefix; }
    // Starts the prefix with the text typed in the focus window before the
    // list opened (the beginning of a name the list completes) when a row
    // begins with it; that text stays where it is when the list hands its
    // typing back, and Backspace in the list does not remove it.
    void StartPrefix(const QString& typedBefore);
    // The row chosen when the popup closed; -1 when none was.
    int ChosenIndex() const noexcept { return m_chosenIndex; }
    // The character that chose the row ("("), which goes on into the focus
    // window after it; none when a key or the mouse chose it.
    QChar ChosenBy() const noexcept { return m_chosenBy; }
    // The size that shows every row (at most 200 pixels of rows high, with a
    // quarter row below the last), its width that of the widest row; the
    // scroll bars it then needs are added. The list takes that size cut to
    // `largest`; the uncut size is returned.
    QSize FitToRows(const QSize& largest);
    // The list shown last and not gone yet; null when none.
    static CPopupListCtrl* TopList();

    bool OnInit() override;
    void OnShow() override;
    void OnClose(int result) override;
    PopupCode OnKeyDown(const QKeyEvent& event) override;
    PopupCode OnChar(QChar character) override;
    QString TypedText() const override;
    PopupCode OnLButtonDown(const QPoint& point) override;
    PopupCode OnLButtonUp(const QPoint& point) override;

private:
    void SelectRow(int row);
    // The first row whose text begins with the prefix; -1 when none does.
    int RowStartingWith(const QString& prefix) const;

    QString m_name;
    ChosenHandler m_chosen;
    QChar m_chosenBy;
    QString m_prefix;
    // How much of the prefix the focus window holds already: at most its size.
    qsizetype m_typedBefore = 0;
    int m_chosenIndex = -1;
};
