#include "XHtmlEditorFixture.h"
#include "browser/BrowserTexts.h"
#include "documents/DocumentTexts.h"
#include "support/WaitAssertions.h"

#include <QLabel>
#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr char NoBodyPage[] = "<p id=first>First line.</p>\n<p id=second>Second line.</p>\n";
constexpr char ServerBlockPage[] = "<html><body>\n"
                                   "<p id=first>Before the block.</p>\n"
                                   "<?php echo date('Y'); ?>\n"
                                   "<p id=second>After the block.</p>\n"
                                   "</body></html>\n";

} // namespace

// A page is edited in the visual view only while its source can take the
// edits back; and whatever keeps a store out, no save or close goes on as
// if the page's words were in the file.
class XHtmlEditorStoreRefusalTest : public XHtmlEditorTest {
protected:
    QLabel* Notice() const { return m_visual->findChild<QLabel*>(u"readOnlyNotice"_s); }
    // Types at the start of the second paragraph with the keyboard.
    void TypeKeys(const QString& words)
    {
        QWidget* input = m_visual->Browser().focusProxy();
        ASSERT_NE(input, nullptr);
        Evaluate(u"getSelection().collapse(document.getElementById('second').firstChild, 0)"_s);
        input->setFocus();
        QTest::keyClicks(input, words);
        QTest::keyClick(input, Qt::Key_Delete);
    }
    bool WindowStaysOpen() const
    {
        const QList<QMdiSubWindow*> windows = m_area->subWindowList();
        return windows.size() == 1 && windows.front()->isVisible() && !m_document->Views().empty();
    }
    bool SaidSaved() const
    {
        return m_frame.statusTexts.contains(doctext::Saved.toString().arg(m_document->GetPathName()));
    }
};

// No body tag to store into, or server code that the page shows as text:
// the page is read-only from the start, says why and where to edit, and
// nothing typed there marks the document or reaches its text.
TEST_F(XHtmlEditorStoreRefusalTest, APageTheSourceCouldTakeNothingBackFromIsShownReadOnly)
{
    const struct {
        const char* what;
        const char* page;
        CBodyStore::Outcome refusal;
        QStringView notice;
    } rows[] = {
        { "no body tag", NoBodyPage, CBodyStore::Outcome::NoBody, browsertext::ShownReadOnlyNoBody },
        { "server code", ServerBlockPage, CBodyStore::Outcome::ServerBlock,
            browsertext::ShownReadOnlyServerBlock },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = Write(QString::fromLatin1(row.what).remove(u' ') + u".html"_s, row.page);
        ASSERT_NE(OpenVisual(path), nullptr);
        const QString before = m_document->Text();
        EXPECT_EQ(m_visual->StoreRefusal(), row.refusal);
        EXPECT_FALSE(m_visual->IsEditable());
        EXPECT_EQ(Evaluate(u"document.designMode"_s), u"off"_s);
        ASSERT_NE(Notice(), nullptr);
        EXPECT_TRUE(Notice()->isVisible());
        EXPECT_EQ(Notice()->text(), row.notice.toString());
        EXPECT_EQ(Notice()->textFormat(), Qt::PlainText) << "the tags it names show as written";
        EXPECT_TRUE(Notice()->text().contains(u"source editor"_s)) << "it says where to edit instead";

        TypeKeys(u"typed "_s);
        EXPECT_EQ(Evaluate(u"document.getElementById('second').textContent"_s).toString().left(6),
            QString::fromLatin1(row.page).contains(u"After"_s) ? u"After "_s : u"Second"_s);
        EXPECT_FALSE(m_document->IsModified());
        EXPECT_FALSE(m_visual->HoldsUnstoredEdits());

        // Delete names the page's reason, not the Edit File command, which would not help.
        Evaluate(u"getSelection().selectAllChildren(document.getElementById('first'))"_s);
        EXPECT_FALSE(m_visual->UpdateCommand(CXHtmlEditor::ClearCommand)->enabled);
        m_visual->OnCommand(CXHtmlEditor::ClearCommand);
        EXPECT_EQ(m_frame.statusText, row.notice.toString());

        // Nothing to store, nothing to ask: the window closes as any unchanged one.
        EXPECT_TRUE(m_document->SaveModified());
        EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'|').toStdString();
        EXPECT_EQ(m_document->Text(), before);
        m_document->OnFileClose();
        ASSERT_TRUE_WITHIN(m_area->subWindowList().isEmpty(), 10000);
    }
}

// The source decides at each load: given a body tag the page becomes
// editable and its edits land; without one it is read-only again.
TEST_F(XHtmlEditorStoreRefusalTest, ASourceEditDecidesAgainAtTheNextLoad)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, NoBodyPage)), nullptr);
    ASSERT_EQ(m_visual->StoreRefusal(), CBodyStore::Outcome::NoBody);

    ShowSource();
    m_document->TextModel().InsertText(u"<body>\n"_s, CTextPos { 0, 0 });
    QSignalSpy loaded(m_visual, &CXHtmlEditor::PageLoaded);
    m_tabs->setCurrentWidget(m_visual);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(m_visual->StoreRefusal());
    EXPECT_EQ(Evaluate(u"document.designMode"_s), u"on"_s);
    EXPECT_FALSE(Notice()->isVisible());
    TypeInSecondParagraph(u" Typed."_s);
    ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
    ShowSource();
    EXPECT_TRUE(m_document->Text().contains(u"Second line. Typed."_s)) << m_document->Text().toStdString();

    SetLine(*m_document, 0, QString());
    m_tabs->setCurrentWidget(m_visual);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(m_visual->StoreRefusal(), CBodyStore::Outcome::NoBody);
    EXPECT_EQ(Evaluate(u"document.designMode"_s), u"off"_s);
    EXPECT_TRUE(Notice()->isVisible());
}

// Words typed into the page that a store cannot take (the user keeps the
// source's own change made meanwhile, or the source lost its body tag since
// the page was loaded): Save fails without "saved", and every close stops
// with the document open and marked; nothing is asked beyond the store's own
// question and refusal.
TEST_F(XHtmlEditorStoreRefusalTest, ASaveOrCloseWhoseStoreIsRefusedNeitherSaysSavedNorCloses)
{
    const struct {
        const char* what;
        std::function<void(CSourceDoc&)> changeSource;
        int answerToChangedMeanwhile;
        QStringList asked;
    } rows[] = {
        { "the source changed meanwhile, kept",
            [](CSourceDoc& document) {
                document.TextModel().InsertText(u"<!-- kept -->"_s, CTextPos { 0, 0 });
            },
            platform::IDNO, { browsertext::SourceChangedMeanwhile.toString() } },
        { "the source lost its body tag",
            [](CSourceDoc& document) {
                const int line = document.Text().left(document.Text().indexOf(u"<BODY"_s)).count(u'\n');
                SetSourceLine(document, line, QString());
            },
            platform::IDYES,
            { browsertext::SourceChangedMeanwhile.toString(), browsertext::NoBodyToStore.toString() } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path
            = Write(QString::fromLatin1(row.what).remove(u' ').remove(u',') + u".html"_s, Page);
        ASSERT_NE(OpenVisual(path), nullptr);
        TypeInSecondParagraph(u" Typed words."_s);
        ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
        row.changeSource(*m_document);
        const QString source = m_document->Text();

        const struct {
            const char* what;
            std::function<void()> run;
            QStringList askedFirst; // answered Yes
        } ways[] = {
            { "Save", [this] { EXPECT_FALSE(m_document->Save(SaveKind::User)); }, {} },
            { "Save As", [this] { EXPECT_FALSE(m_document->Save(SaveKind::As)); }, {} },
            { "File > Close, Ctrl+W", [this] { m_document->OnFileClose(); }, {} },
            { "the window's close button", [this] { m_area->subWindowList().front()->close(); }, {} },
            { "Exit", [this] { EXPECT_FALSE(m_manager->SaveModifiedDocuments(true)); }, {} },
            { "Close All", [this] { m_manager->OnCloseAll(); }, { doctext::SaveAllFiles.toString() } },
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.what);
            m_boxes.asked.clear();
            m_boxes.answers.assign(way.askedFirst.size(), platform::IDYES);
            m_boxes.answers.insert(
                m_boxes.answers.end(), { row.answerToChangedMeanwhile, platform::IDYES, platform::IDYES });
            way.run();
            EXPECT_EQ(m_boxes.asked, way.askedFirst + row.asked);
            EXPECT_TRUE(WindowStaysOpen());
            EXPECT_TRUE(m_document->IsModified());
            EXPECT_TRUE(m_document->GetTitle().endsWith(u'*'));
            EXPECT_FALSE(SaidSaved());
            EXPECT_EQ(Read(path), QByteArray(Page));
            EXPECT_EQ(m_document->Text(), source);
        }
        // The words are still in the page, and the user's Yes stores and saves them.
        if (row.answerToChangedMeanwhile == platform::IDNO) {
            m_boxes.answers = { platform::IDYES };
            EXPECT_TRUE(m_document->Save(SaveKind::User));
            EXPECT_TRUE(QString::fromUtf8(Read(path)).contains(u"Second paragraph. Typed words."_s));
            EXPECT_TRUE(SaidSaved());
        }
        m_boxes.answers.clear();
        m_document->OnCloseDocument();
    }
}

// Words a refused store left in the page stay the user's unsaved text: a
// load does not read the source over them, they count while editing is off
// (switching it off waits for them), and the copies for safety hold them.
TEST_F(XHtmlEditorStoreRefusalTest, WordsARefusedStoreLeftInThePageStayUnsavedText)
{
    ASSERT_NE(OpenVisual(Write(u"kept.html"_s, Page)), nullptr);
    TypeInSecondParagraph(u" Typed words."_s);
    ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
    m_document->TextModel().InsertText(u"<!-- a script's -->"_s, CTextPos { 0, 0 });
    m_boxes.answers = { platform::IDNO };
    ShowSource(); // the store asks, and the user keeps the source's change
    ASSERT_EQ(m_boxes.asked, QStringList { browsertext::SourceChangedMeanwhile.toString() });
    ASSERT_TRUE(m_visual->HoldsUnstoredEdits());
    const auto pageHoldsTheWords
        = [this] { return Evaluate(u"document.body.innerHTML"_s).toString().contains(u"Typed words."_s); };

    // Back to the page: it shows the words still, and asks nothing.
    m_boxes.asked.clear();
    m_tabs->setCurrentWidget(m_visual);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pageHoldsTheWords());
    EXPECT_TRUE(m_visual->HoldsUnstoredEdits());
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'|').toStdString();

    // The copies hold them whatever the store would make of the source now.
    EXPECT_TRUE(m_document->TextWithViewEdits().contains(u"Typed words."_s));
    const int bodyLine = m_document->Text().left(m_document->Text().indexOf(u"<BODY"_s)).count(u'\n');
    SetLine(*m_document, bodyLine, QString());
    const QString copy = m_document->TextWithViewEdits();
    EXPECT_TRUE(copy.startsWith(m_document->Text())) << "the source as it is";
    EXPECT_TRUE(copy.contains(u"Typed words."_s)) << copy.toStdString();

    // Editing cannot be switched off over them: they would count for nothing.
    m_boxes.answers = { platform::IDNO };
    m_document->SetEditingAllowed(false);
    EXPECT_FALSE(m_document->IsEditingDisabled());
    EXPECT_TRUE(m_document->IsModified());
    EXPECT_TRUE(pageHoldsTheWords());

    m_boxes.answers.clear();
    m_document->OnCloseDocument();
}
