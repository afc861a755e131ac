/*
 * Sets up and takes down the surroundings a document test needs, and supplies helpers for writing,
 * opening and editing files. Settings, the side-file index, dialog answerers and document links
 * are shared by the whole process, so what one test installs must be reset for the next.
 */
#include "documents/DocumentTestSupport.h"

#include "documents/BuiltInTemplates.h"
#include "documents/DocumentLinks.h"
#include "documents/FileDialogs.h"
#include "documents/SourceDoc.h"
#include "text/LineEditSite.h"
#include "text/TextLine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

void DocumentTest::SetUp()
{
    DocumentSettings() = CDocumentSettings();
    CSideFileIndex::Load(m_layout.Layout().data);
    m_manager = std::make_unique<CLanternDocManager>();
    CreateBuiltInTemplates(*m_manager);
    // Answers that nothing changed, so that no dialog waits for a user.
    CFileChangedDialog::SetAnswerer([](const QString&) { return int(CFileChangedDialog::NoChanges); });
}

void DocumentTest::TearDown()
{
    // The manager goes first, while the index and the answerers that its documents may use still
    // exist.
    m_manager.reset();
    CSideFileIndex::Drop();
    CFileChangedDialog::SetAnswerer({});
    CLanternDocManager::SetFileDialogAnswerer({});
}

void DocumentAreaTest::SetUp()
{
    DocumentTest::SetUp();
    // The window takes ownership of the area and deletes it.
    m_window.setCentralWidget(m_area);
    m_window.resize(900, 700);
    m_window.show();
    CDocumentLinks links;
    links.documentArea = [area = m_area] { return area; };
    SetDocumentLinks(links);
}

void DocumentAreaTest::TearDown()
{
    SetDocumentLinks({});
    DocumentTest::TearDown();
}

QString DocumentTest::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = PathOf(name);
    testsupport::WriteFile(path, bytes);
    return path;
}

// Null when the open fails and also when the document is not a CSourceDoc.
CSourceDoc* DocumentTest::Open(const QString& path)
{
    return dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentFileEx(path));
}

namespace {

// A stand-in for the editor where a test changes a line's text.
class CTestEditSite : public CLineEditSite {
public:
    CTabSettings TabSettings() const override { return {}; }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int) override { }
    void LineNeedsRepaint(CTextLine&) override { }
};

} // namespace

void SetSourceLine(CSourceDoc& document, int line, const QString& text)
{
    CTestEditSite site;
    document.TextModel().GetLine(line)->SetText(QStringView(text), 4, site, Recolor::Later);
    // Setting a line directly does not go through the editor, so the flag is set here.
    document.SetModifiedFlag(true);
}

void DocumentTest::SetLine(CSourceDoc& document, int line, const QString& text)
{
    SetSourceLine(document, line, text);
}

CSaveDialogUser::CSaveDialogUser(QStringList names)
    : m_names(std::move(names))
{
    // The callback keeps a pointer to this object, so the object must stay in place, and the
    // destructor removes the callback.
    CLanternDocManager::SetFileDialogAnswerer([this](CEditorFileDialog& dialog) {
        ++dialogs;
        // An empty string is noted when nothing is selected.
        proposed << dialog.selectedFiles().value(0);
        // A name the dialog refuses leads to the next one.
        while (!m_names.isEmpty()) {
            dialog.selectFile(m_names.takeFirst());
            // A question of the dialog's own runs its own event loop, where
            // this answers it.
            QTimer answerQuestion;
            answerQuestion.setSingleShot(true);
            QObject::connect(&answerQuestion, &QTimer::timeout, [this] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    dialogQuestions << box->text();
                    box->button(QMessageBox::Yes)->click();
                }
            });
            // A zero timer fires once an event loop runs. If accept() asks nothing, the timer is
            // destroyed unfired.
            answerQuestion.start(0);
            // As the Save button does: through the dialog's public slot.
            static_cast<QDialog&>(dialog).accept();
            if (dialog.result() == QDialog::Accepted)
                return true;
        }
        return false;
    });
}

CSaveDialogUser::~CSaveDialogUser()
{
    CLanternDocManager::SetFileDialogAnswerer({});
}
