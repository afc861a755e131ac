#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class CLumenView;

// A window of its own that a script opens to show a page: an HTML pop-up
// with a title and a place on the screen, or the bare "Script Dialog" whose
// page runs out of sight. It holds exactly one viewer, filling it, and is
// owned by the main window. Closing it stops and hides the page first, so
// that the page runs nothing more; a pop-up opened with a notify script then
// has that script's OnNotify run once, after the window has gone; a tool
// window's close script is told before the page stops. A browser window a
// script drives is the fourth kind. The window
// deletes itself when closed. UI thread only.
class CLumenViewFrameWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QStringView ScriptDialogTitle = u"Script Dialog";

    // A shown pop-up over the screen rectangle, showing the address.
    static CLumenViewFrameWindow* CreatePopup(
        const QRect& rectangle, const QString& notifyScript, const QString& title, const QString& address);
    // A frame without width, its viewer hidden, that loads the address.
    static CLumenViewFrameWindow* CreateScriptDialog(const QString& address);
    // A tool window over the screen rectangle that shows the page at the
    // address (without its fragment); a close script has its OnNotify run
    // when the user closes the window, before the page stops.
    static CLumenViewFrameWindow* CreateToolWindow(
        const QRect& rectangle, const QString& address, const QString& title, const QString& closeScript);
    // A browser window of its own, hidden until it is shown, titled by the
    // page it shows.
    static CLumenViewFrameWindow* CreateBrowserWindow();

    // Null once the window is closing.
    CLumenView* Viewer() const { return m_viewer; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CLumenViewFrameWindow(
        const QString& title, const QRect& rectangle, bool viewerVisible, Qt::WindowFlags kind = Qt::Window);

    CLumenView* m_viewer; // a child of the window; null once it is closing
    QString m_notifyScript; // told after the window has gone
    QString m_closeScript; // told while the page still shows
};
