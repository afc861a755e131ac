#pragma once

#include "documents/Document.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QString>

class CDynamicSplitter;
class CEditorsView;
class QTabWidget;

// The child frame of the source editors in the main window's document area.
// A plain editor gets a dynamic splitter (up to 2 x 2 panes on the one
// document); a template that lists views gets one tab page per view. The
// frame keeps its window tab's short title (name, frame number, modified
// mark) and its caption, reports activation and closing to scripts, closes
// only once, and answers the main window's questions about its pages. Its
// views are made by class name (the template's view class); a class that is
// not there leaves an empty view. Created by class name through its
// template; owned by the document area. UI thread only.
class CSlateFrame : public QMdiSubWindow, public platform::Object, public CDocumentFrame {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCSlateFrame;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSlateFrame; }

    CSlateFrame();
    ~CSlateFrame() override;

    bool LoadFrame(CDocument& document, const CFrameCreateContext& context) override;
    void SetFrameTitle(const QString& title) override;
    void BringForward(bool activate) override;
    bool IsFrameVisible() const override { return isVisible(); }
    CDocumentView* ActiveView() const override;
    void DestroyFrame() override;
    CDocument* FrameDocument() const override { return m_document; }
    void DocumentDidGo() override;

    // ---- titles ----
    // Rebuilds the caption and the short title from the document.
    void UpdateFrameTitle() override;
    // The window tab's text (WM_IDE_GET_TAB_TITLE).
    QString TabTitle();
    // Sets the caption to a given text (WM_IDE_SET_FRAME_TITLE); the short title.
    QString SetCaptionText(const QString& text);
    // Title updates are skipped while set.
    void SetUpdateSuppressed(bool suppressed) { m_updateSuppressed = suppressed; }

    // ---- pages and panes ----
    bool HasViewTabs() const;
    bool SelectViewTab(const QWidget* view);
    QTabWidget* ViewTabs() const noexcept { return m_viewTabs; }
    CDynamicSplitter* Splitter() const noexcept { return m_splitter; }
    // The view of the first page (WM_IDE_SLATE_GET_ACTIVE_VIEW); null without pages.
    CDocumentView* FirstPageView() const;
    // Reduces the frame to its first page and returns its view (WM_IDE_SLATE_GET_LAYOUT_VIEW).
    CDocumentView* ReduceToFirstPage();
    // Whether a page's document (or the document) is modified (WM_IDE_IS_MODIFIED).
    bool IsAnyModified() const;
    // The frame's normal (restored) rectangle in the document area, also while maximised.
    QRect NormalGeometry() const;

signals:
    void ShortTitleChanged(const QString& title);

protected:
    // A frame for views of other kinds leaves a view of an unknown class
    // empty instead of putting a source editor in its place.
    explicit CSlateFrame(bool sourceEditorStandsIn);
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool BuildViewTabs(CDocument& document, const CFrameCreateContext& context);
    QWidget* MakePane(QWidget* reference, int row, int column);
    void PaneRemoved(QWidget* pane, QWidget* heir);
    void AddSplitBoxes(CEditorsView* view);
    void Detach();
    // Before the active window goes: the one the user had before it comes forward.
    void HandActivationOn();
    void Activated();
    // Posts an application event ("editor.activated" ...) with the active view's script object.
    void PostEditorEvent(const QString& name);
    void FocusMoved(QWidget* now);
    QString BuildShortTitle() const;

    CDocument* m_document = nullptr; // not owned; cleared when the frame detaches
    CDocumentView* m_view = nullptr; // the pane or page that last had the focus
    QString m_viewClass;
    CDynamicSplitter* m_splitter = nullptr; // a frame without view tabs
    QTabWidget* m_viewTabs = nullptr; // a frame whose template lists views
    QString m_title; // the short title for the window tab
    QRect m_normalGeometry;
    bool m_updateSuppressed = false;
    bool m_closing = false; // a close is being asked; a second one waits for it
    bool m_sourceEditorStandsIn = true;
};
