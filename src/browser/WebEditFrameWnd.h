#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class CWebEdit;

// The "Script Dialog": a window of its own whose one web edit view runs a
// page as a dialog (a ".dscript" file, a script's dialog page) or shows an
// address a script command opens. A dialog page's window starts hidden and
// without size and shows itself once the page has started, which then
// places it through its host object ("windowRect"). Closing it stops the
// page and calls its "File_Close" first. Owned by the main window; deletes
// itself when closed. UI thread only.
class CWebEditFrameWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr QStringView Title = u"Script Dialog";

    // A dialog page: a file, a name the script folders resolve, or an address.
    static CWebEditFrameWnd* CreateForFile(const QString& page);
    // A shown window on an address, not in dialog mode.
    static CWebEditFrameWnd* CreateForUrl(const QString& address);

    // Null once the window is closing.
    CWebEdit* View() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CWebEditFrameWnd();

    QPointer<CWebEdit> m_view; // a child of the window
};
