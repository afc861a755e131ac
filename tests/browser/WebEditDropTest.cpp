#include "FrameDocumentsFixture.h"
#include "WebEditTestSupport.h"

#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <functional>

using namespace Qt::StringLiterals;

// Files dragged from another program onto a page editor's window in the
// program's main window: wherever they land, the page is offered them first.
class WebEditDropTest : public FrameDocumentsFixture {
protected:
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }

    // A note in the page editor, started, whose page takes the files named ".take".
    CWebEdit* OpenNote(const QString& name)
    {
        const QString page = webedittest::WriteProgramPage(m_layout, u"notes.html"_s, EditorPage);
        CWebDoc* document = webedittest::OpenWithEditorPage(*m_manager, page, Write(name, "note"));
        auto* view = document ? dynamic_cast<CWebEdit*>(document->FirstView()) : nullptr;
        if (!view || !webedittest::WaitStarted(*view))
            return nullptr;
        webedittest::Evaluate(*view,
            u"log = []; window.Edit_OnDropFile = function (name, at) {"
            " log.push(name.split('/').pop() + ' ' + at.x + ' ' + at.y); return name.endsWith('.take') ? 1 : 0; }"_s);
        return view;
    }
};

TEST_F(WebEditDropTest, FilesDroppedOnThePagesFrameOrOnTheWindowGoToThePageFirst)
{
    struct Case {
        const char* where;
        // The widget the files land on, once the note and a text file are open.
        std::function<QWidget*(QMdiSubWindow* noteWindow, CMainFrame& frame)> target;
        QPoint point; // where on it
    };
    const Case cases[] = {
        { "the title of the page's frame, another window current",
            [](QMdiSubWindow* noteWindow, CMainFrame&) { return static_cast<QWidget*>(noteWindow); },
            QPoint(40, 8) },
        { "the main window, the page's window current, another program active",
            [](QMdiSubWindow* noteWindow, CMainFrame& frame) {
                frame.DocumentArea()->setActiveSubWindow(noteWindow);
                return static_cast<QWidget*>(&frame);
            },
            QPoint(12, 12) },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ++round;
        CWebEdit* note = OpenNote(u"target%1.note"_s.arg(round));
        ASSERT_NE(note, nullptr);
        ASSERT_NE(OpenFile(u"current%1.txt"_s.arg(round)), nullptr);
        QWidget* target = c.target(WindowOf(note->GetDocument()), *m_frame);
        // The files come from another program, which is the active one:
        // the program's window is no longer active, nor is the program.
        QApplication::setActiveWindow(nullptr);
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        ASSERT_EQ(m_frame->DocumentArea()->activeSubWindow(), nullptr);

        const QString taken = Write(u"piece%1.take"_s.arg(round), "taken");
        const QString other = Write(u"other%1.txt"_s.arg(round), "other");
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(taken), QUrl::fromLocalFile(other) });
        QDragEnterEvent enter(c.point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Where the page sees the drop, before the files that open move its window.
        const QPoint at = note->mapFromGlobal(target->mapToGlobal(c.point));
        QDropEvent drop(QPointF(c.point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);

        EXPECT_EQ(webedittest::Log(*note),
            u"piece%1.take %2 %3,other%1.txt %2 %3"_s.arg(round).arg(at.x()).arg(at.y()));
        EXPECT_EQ(m_manager->FindOpenDocument(taken), nullptr) << "the page took it";
        EXPECT_NE(m_manager->FindOpenDocument(other), nullptr) << "the page left it";
        QEvent activate(QEvent::ApplicationActivate);
        QApplication::sendEvent(qApp, &activate);
        QApplication::setActiveWindow(m_frame.get());
    }
}
