#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CDocument;
class CDocumentFrame;
struct CFrameCreateContext;

// How well a template fits a path (the document manager picks the highest).
enum class Confidence : int {
    NoAttempt = 0,
    MaybeAttemptForeign = 1,
    MaybeAttemptNative = 2,
    YesAttemptForeign = 3,
    YesAttemptNative = 4,
    YesAlreadyOpen = 5,
};

// The pieces of a template's document string, in their stored order.
enum class DocStringIndex {
    WindowTitle = 0,
    DocName = 1,
    FileNewName = 2,
    FilterName = 3,
    FilterExt = 4,
    RegFileTypeId = 5,
    RegFileTypeName = 6,
};

// The document string of a resource id ("\nText\nText file\n..."), empty for
// an unknown id. The built-in kinds register theirs at start-up.
QString ResourceDocString(int resourceId);
void RegisterResourceDocString(int resourceId, const QString& docString);

// One kind of document: the document, frame and view classes (made by class
// name through the runtime class registry), the document string, and the
// list of its open documents, which it owns. The base of every template; the
// document manager owns the templates. UI thread only.
class CMultiDocTemplate {
public:
    CMultiDocTemplate(int resourceId, QString documentClass, QString frameClass, QString viewClass);
    virtual ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    int ResourceId() const noexcept { return m_resourceId; }
    const QString& DocumentClass() const noexcept { return m_documentClass; }
    const QString& FrameClass() const noexcept { return m_frameClass; }
    const QString& ViewClass() const noexcept { return m_viewClass; }

    // ---- document string ----
    // True when `out` is not empty afterwards.
    virtual bool GetDocString(QString& out, DocStringIndex index) const;
    QString DocString(DocStringIndex index) const;
    // Whether the resource string has the piece at all (an empty piece counts).
    bool HasDocStringEntry(DocStringIndex index) const;
    QString FilterExtension() const { return DocString(DocStringIndex::FilterExt); }
    QString KindName() const { return DocString(DocStringIndex::FileNewName); }
    QString FilterName() const { return DocString(DocStringIndex::FilterName); }

    // ---- documents ----
    std::vector<CDocument*> DocumentList() const;
    bool HasDocuments() const noexcept { return !m_documents.empty(); }
    bool OwnsDocument(const CDocument* document) const;
    CDocument* AddDocument(std::unique_ptr<CDocument> document);
    // Deletes the document.
    void RemoveDocument(CDocument* document);

    // ---- opening ----
    virtual Confidence MatchDocType(const QString& path, CDocument*& document);
    virtual CDocument* OpenDocumentFile(const QString& path, bool makeVisible);
    // A new document of the template's class (the fallback class when that is
    // not registered), added to the list; null when neither can be made.
    CDocument* CreateNewDocument();
    // Null when there is no document area (headless), no frame class or the
    // frame cannot load; `failed` tells the last two apart from the first.
    CDocumentFrame* CreateNewFrame(
        CDocument* document, CDocumentFrame* other, const QString& path, bool visible, bool& failed);
    // A frame of this kind on the document that shows it through another
    // view class alone (no pages of the kind's own).
    CDocumentFrame* CreateFrameWithView(CDocument* document, const QString& viewClass, bool& failed);
    virtual CDocumentFrame* CreateFrameForDocument(
        CDocument* document, CDocumentFrame* other, const QString& path, bool visible, bool& failed)
    {
        return CreateNewFrame(document, other, path, visible, failed);
    }
    void InitialUpdateFrame(CDocumentFrame* frame, CDocument* document, bool makeVisible);
    void SetDefaultTitle(CDocument* document);
    virtual bool CanCloseAllDocuments();
    virtual void OnIdle();

    // A document class to make when the template's own class is not
    // registered (an editor kind naming a class the program does not have
    // gets a CSourceDoc).
    void SetFallbackDocumentClass(const QString& className) { m_fallbackDocumentClass = className; }

protected:
    // A new document and its frame; null (after the message) when either
    // cannot be made. `prepare` sees the document before its frame is made.
    CDocument* CreateDocumentWithFrame(const QString& path, bool visible, CDocumentFrame*& frame,
        const std::function<void(CDocument&)>& prepare = {});
    void SetDocStringText(const QString& docString) { m_docString = docString; }
    int NextUntitledNumber() { return ++m_untitledCount; }

private:
    CDocumentFrame* LoadNewFrame(CDocument* document, const CFrameCreateContext& context, bool& failed);

    int m_resourceId;
    QString m_documentClass;
    QString m_frameClass;
    QString m_viewClass;
    QString m_fallbackDocumentClass;
    QString m_docString;
    std::vector<std::unique_ptr<CDocument>> m_documents; // in opening order
    int m_untitledCount = 0;
};
