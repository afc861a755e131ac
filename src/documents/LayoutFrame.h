#pragma once

#include "documents/SlateFrame.h"

// The child frame of the document kinds that are not text editors: pages
// that a script-defined kind edits in a web page, and the viewer kinds. It
// places its one view in the document area as the editors' frame does, with
// the same titles, activation scripts and closing; a view class that is not
// there leaves the frame empty rather than showing a text editor. Created by
// class name through its template. Files dropped on the frame go to its
// view as if dropped on the view. UI thread only.
class CLayoutFrame : public CSlateFrame {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCLayoutFrame;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCLayoutFrame; }

    CLayoutFrame();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
