#pragma once

#include "editor/GenericEdit.h"
#include "java/editor/JavaSourceEdit.h"
#include "languages/WebEditViews.h"
#include "platform/automation/Variant.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <memory>

class CPopupTextDocument;
class CWebEdit;

// What a mini editor adds to its language's source editor: it edits one
// piece of a web edit page's content in a popup frame over the page. The
// page's load callback fills it when it opens (and when the page reloads),
// the store callback takes the text back when it is modified and stored or
// closed; both are called as functions with the editor's script object and
// the page's data. The editor's context menu is Cut, Copy and Paste on
// itself. UI thread only.
class CMiniEditor {
public:
    virtual ~CMiniEditor() = default;
    virtual CSourceEdit& Editor() = 0;

    // The page that opened the editor and the page's three values.
    void Bind(CWebEdit* owner, platform::Variant load, platform::Variant store, platform::Variant data);
    // Takes the text from the load callback; the document is left unmodified.
    void LoadText();
    // Gives a modified text to the store callback, which marks the page's
    // document modified; false when nothing was stored.
    bool StoreText();
    // Brings the page that opened the editor forward.
    void ActivateOwner();

    // Leaves the program's editor lists (once its script object is bound to it).
    virtual void LeaveEditorLists() = 0;

protected:
    void ShowContextMenu(const QPoint& globalPosition);

private:
    CPopupTextDocument* PopupDocument();
    void Call(const platform::Variant& callback);

    QPointer<CWebEdit> m_owner;
    platform::Variant m_load;
    platform::Variant m_store;
    platform::Variant m_data;
};

// The mini editor over a language's editor view.
template <class Base> class CMiniEdit : public Base, public CMiniEditor {
public:
    CSourceEdit& Editor() override { return *this; }
    void LeaveEditorLists() override { this->LeaveEditorList(); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { ShowContextMenu(event->globalPos()); }
};

class CMiniHtmlEdit final : public CMiniEdit<CHtmlEdit> {
public:
    static const platform::RuntimeClass classCMiniHtmlEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCMiniHtmlEdit; }
};

class CMiniJavascriptEdit final : public CMiniEdit<CJScriptEdit> {
public:
    static const platform::RuntimeClass classCMiniJavascriptEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCMiniJavascriptEdit; }
};

class CMiniJavaEdit final : public CMiniEdit<CJavaSourceEdit> {
public:
    static const platform::RuntimeClass classCMiniJavaEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCMiniJavaEdit; }
};

class CMiniGenericEdit final : public CMiniEdit<CGenericEdit> {
public:
    static const platform::RuntimeClass classCMiniGenericEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCMiniGenericEdit; }
};

// The mini editor for a document kind whose editor view is of that class
// (HTML, Java, JavaScript, else the generic editor); made by class name.
std::unique_ptr<CMiniEditor> MakeMiniEditor(const QString& viewClass);
