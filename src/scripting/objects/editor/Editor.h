#pragma once

#include "platform/automation/AutomationObject.h"
#include "text/TextPos.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CDocumentView;
class CEditorsView;
class CSourceEdit;

// The script handle of one editor window: scripts read and change its text,
// selection, folding, markers and file through it. It holds the bound view
// and brings every piece of window work onto the user-interface thread (a
// blocking call from the script's thread, at once on that thread), so that a
// script on a worker thread never touches a widget. It outlives its window:
// the view calls ReleaseEditor by name on every object attached to it when it
// is destroyed, after which the object keeps the file's path, answers the
// path members from it, returns empty results from the window members, and
// can be bound again with `open`. Any thread; one lock guards the binding,
// and the bound view is dereferenced only on the user-interface thread, where
// it is either alive or already released.
class CXEditor final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXEditor;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXEditor; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXEditor() = default;
    ~CXEditor() override;

    // ---- binding (program side) ----
    // Detaches from the bound view, binds the new one (null unbinds) and
    // attaches to it. Only source editors are bound.
    void AttachView(CEditorsView* view);
    void AttachViewIfNone(CEditorsView* view);
    bool IsBound() const;
    // The view's path, or the stored one while unbound.
    QString GetPath() const;
    bool TryGetPath(QString& path) const;
    // Runs the work with the bound source editor on the user-interface
    // thread; false (nothing run) while unbound.
    bool RunOnView(const std::function<void(CSourceEdit&)>& work) const;
    template <class R, class F> R OnView(R unbound, F&& work) const
    {
        R result = unbound;
        RunOnView([&](CSourceEdit& view) { result = work(view); });
        return result;
    }

    // ---- 7.101 / 7.106: file and window ----
    platform::Variant GetLastModified() const;
    QString GetName() const;
    bool GetVisible() const;
    QString GetOSFileType() const;
    void SetOSFileType(QString kind);
    bool GetIsReadOnly() const;
    std::int32_t GetTabWidth() const;
    void SetTabWidth(std::int32_t width);
    QString GetOldPath() const;
    std::int32_t GetIndentWidth() const;
    void SetIndentWidth(std::int32_t width);
    bool GetModified() const;
    void SetModified(bool modified);
    bool Close(platform::Variant saveChanges, platform::Variant askFirst);
    platform::Variant GetRelativePath(QString path) const;
    bool ShowWindow(platform::Variant) { return false; }
    bool HideWindow() { return false; }
    bool Open();
    platform::Variant GetFile() const;
    bool SetActive(platform::Variant groupName);
    void Save();
    bool Reload(bool force);
    std::int32_t ReleaseEditor(QString path);
    bool IsModified() const { return GetModified(); }
    void Print();
    void BackupTo(QString folder);
    bool Rename(platform::Variant newPath);
    void ReformatOnLoad();
    bool Release(platform::Variant saveChanges, platform::Variant askFirst);
    QString ExportData(QString scriptPath);
    void ShowAutocompletePopup(QString prefix, QString parameters);
    void SetWindowRect(platform::Variant rect);
    platform::Variant GetWindowRect() const;
    void SetWindowSize(std::int32_t lines, std::int32_t columns);
    bool Lock();
    bool Unlock();
    platform::Variant GetDocumentTemplate() const;
    bool AttachStream(QString) { return false; }
    bool InsertKeyDown(std::int32_t key, bool shift, bool ctrl);
    platform::Variant EnableEdit(platform::Variant enable);

    // ---- 7.103: text and view queries ----
    std::int32_t GetLineCount() const;
    platform::Variant GetSelection() const;
    std::int32_t GetIndentLevel(platform::Variant line) const;
    platform::Variant Copy(platform::Variant startLine, platform::Variant startChar,
        platform::Variant endLine, platform::Variant endChar) const;
    bool Select(platform::Variant startLine, platform::Variant startChar, platform::Variant endLine,
        platform::Variant endChar);
    bool ShowSelection(platform::Variant show);
    platform::Variant GetLineLength(platform::Variant line) const;
    platform::Variant GetKeywordList(platform::Variant map) const;
    std::int32_t GetSmartIndentLevel(std::int32_t line) const;
    platform::Variant GetSyntaxColorStyle(
        std::int32_t line, std::int32_t character, platform::Variant range) const;
    platform::Variant GetClientData(std::int32_t line) const;
    void ScrollTo(platform::Variant pointOrLine);
    std::int32_t GetCharIndentIndex(std::int32_t line) const;
    platform::Variant GetMousePosition(bool client) const;
    bool LineVisible(std::int32_t line) const;
    platform::Variant GetCharPosition(platform::Variant point) const;
    platform::Variant GetScrollPosition(platform::Variant line) const;
    platform::Variant GetMetadata(std::int32_t line) const;
    void SetMetadata(std::int32_t firstLine, std::int32_t lastLine, platform::Variant value);
    void Trim(platform::Variant range, platform::Variant characters);

    // ---- 7.104: edits ----
    platform::Variant Insert(platform::Variant line, platform::Variant character, platform::Variant text);
    platform::Variant Replace(platform::Variant text, platform::Variant startLine,
        platform::Variant startChar, platform::Variant endLine, platform::Variant endChar);
    platform::Variant Append(platform::Variant text);
    bool Remove(platform::Variant startLine, platform::Variant startChar, platform::Variant endLine,
        platform::Variant endChar);
    void RemoveAll();
    std::int32_t SetIndentLevel(platform::Variant line, platform::Variant level);
    void Update(platform::Variant groupName, platform::Variant catchUp);
    QString GetLastCommandName() const;
    // For the program's generators: appends without a result.
    void AppendText(const QString& text);

    // ---- 7.105: search ----
    bool FindNext(platform::Variant findResult);
    platform::Variant FindFirst(QString key, platform::Variant line, platform::Variant character,
        platform::Variant forward, platform::Variant matchCase, platform::Variant regex,
        platform::Variant replacement);
    platform::Variant FindFirstEx(QString key, platform::Variant line, platform::Variant character,
        platform::Variant forward, platform::Variant matchCase, platform::Variant wholeWord,
        platform::Variant regex, platform::Variant replacement);
    platform::Variant GetNextWord(
        platform::Variant findResult, platform::Variant skip, platform::Variant stop, platform::Variant wrap);
    platform::Variant FindNextDelimiters(
        QString first, QString second, std::int32_t line, std::int32_t character, platform::Variant backward);
    platform::Variant FindMatchingDelimiter(platform::Variant rangeOrText);

    // ---- 7.107: markers, blocks, properties and colouring ----
    platform::Variant NewBookmark(platform::Variant startLine, platform::Variant endLine);
    std::int32_t GetBookmarkCount() const;
    platform::Variant SetBreakpoint(platform::Variant line);
    platform::Variant GetBreakpoint(platform::Variant line);
    platform::Variant ClearBreakpoint(platform::Variant line);
    void DisplayBreakpointProperties(platform::Variant breakpoint);
    platform::Variant NewBlock(platform::Variant range);
    std::int32_t GetBlockCount() const;
    platform::Variant GetBlockList() const;
    void RemoveAllBlocks();
    bool SetProperty(QString name, platform::Variant value);
    platform::Variant GetProperty(QString name, platform::Variant defaultValue) const;
    platform::Variant RemoveProperty(QString name);
    platform::Variant NewCustomMetaTag(platform::Variant start, platform::Variant end, QString name);
    void AddKeyword(QString keyword, platform::Variant className);
    void SetSyntaxColorFlag(std::int32_t firstLine, std::int32_t lastLine, bool flag);

    // ---- 7.108 / 7.109: markup structure and lines ----
    platform::Variant GetHtmlTag(platform::Variant line, platform::Variant character) const;
    platform::Variant GetXMLNodeRange(platform::Variant node, platform::Variant mode);
    void Outline(std::int32_t first, bool second, platform::Variant);
    platform::Variant GetLines();

protected:
    void FinalRelease() noexcept override;

private:
    // The bound view; call only on the user-interface thread.
    CSourceEdit* BoundView() const;
    // Reads a required position argument, or the four values of a Range given
    // in its place (then true is returned in `fromRange`).
    struct CRangeArguments {
        CTextPos start;
        CTextPos end;
    };
    CRangeArguments ReadRange(const platform::Variant& startLine, const platform::Variant& startChar,
        const platform::Variant& endLine, const platform::Variant& endChar, const QString& call) const;

    // The breakpoints of the editor's file whose markers sit on the line.
    struct CBreakpointEntry {
        QString key;
        platform::DispatchPtr breakpoint;
    };
    std::vector<CBreakpointEntry> BreakpointsOnLine(int line) const;

    mutable std::mutex m_mutex;
    // Written on the user-interface thread only (binding and release run
    // there); read under the lock from any thread, dereferenced only there.
    CSourceEdit* m_view = nullptr; // guarded by m_mutex
    QString m_path; // guarded by m_mutex; the file while unbound
    bool m_visible = true; // guarded by m_mutex
};

// The source editor behind a view pointer when it is a live one (a pointer
// is alive exactly while the program lists the view), else null. User-interface thread.
CSourceEdit* LiveSourceEdit(const CDocumentView* view);
CSourceEdit* LiveSourceEdit(const CEditorsView* view);
// The editor object of a view, made on first use and bound to the view again
// when it has no view (the view keeps one reference). Null for views that are
// not source editors. User-interface thread.
platform::DispatchRef<CXEditor> EditorObjectOfView(CDocumentView* view);
// The same from any thread, for a view pointer a request answered: null when
// the view is no longer a live source editor.
platform::DispatchRef<CXEditor> EditorObjectOfLiveView(CDocumentView* view);
// The script editor object of a view (the documents' links make it); it is
// bound to the view when the view is a source editor.
platform::DispatchPtr MakeEditorObject(CEditorsView& view);
