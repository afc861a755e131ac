#pragma once

#include "platform/RuntimeClass.h"

#include <QWidget>
#include <memory>

class CMiniEditor;
class CPopupTextDocument;

// The framed window of a popup editor: a small window over a web edit page,
// with a caption and a sizing border, that holds one mini editor over its
// own popup text document. Closing it gives a modified text back to the page
// first, then brings the page forward. It goes with the page's view. UI
// thread only.
class CPopupFrameWnd final : public QWidget, public platform::Object {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCPopupFrameWnd;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCPopupFrameWnd; }

    // The frame over `parent` (the page's view), at a screen rectangle, with
    // the editor and its document; the editor is configured and shown.
    CPopupFrameWnd(QWidget* parent, const QString& title, const QRect& screenRect,
        std::unique_ptr<CPopupTextDocument> document, std::unique_ptr<CMiniEditor> editor);
    ~CPopupFrameWnd() override;

    CMiniEditor& Editor() const noexcept { return *m_editor; }
    CPopupTextDocument& Document() const noexcept { return *m_document; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CPopupTextDocument> m_document;
    CMiniEditor* m_editor; // a child widget of the frame
};
