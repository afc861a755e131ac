#pragma once

#include "ScriptUiTestSupport.h"
#include "base/DocumentRequestRecords.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "controls/PopupListCtrl.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "languages/ColorClassTable.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

// Completion as the user meets it: a source opened in its language's editor
// with the shipped Tools folder, typing that runs the editor's completion
// scripts, and the list they open next to the caret.
class CompletionPopupFixture : public ScriptUiFixture {
protected:
    CompletionPopupFixture()
    {
        CFolderLayout layout = CFolderLayout::Current();
        layout.tools = testsupport::SourceDir() + QStringLiteral("/data/Tools");
        CFolderLayout::Publish(layout);
        ColorClassTable().DefineBuiltInClasses();
        CreateBuiltInTemplates(*m_manager);
    }
    ~CompletionPopupFixture() override { m_manager->CloseDocuments(true); }

    // The text in a file of that name, opened as the user opens it.
    CSourceEdit* OpenSource(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        testsupport::WriteFile(path, text);
        COpenOptions options;
        auto* document = dynamic_cast<CSourceDoc*>(reinterpret_cast<CDocument*>(
            SendMainFrameMessage(WM_IDE_OPEN_FILE, platform::WParam(&options), platform::LParam(&path))));
        m_document = document;
        return document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
    }

    // Types at the end of a line and waits for the list the key opens.
    CPopupListCtrl* TypeAndWaitForList(CSourceEdit* view, int line, const QString& keys)
    {
        view->setFocus();
        view->SetCaretLine(
            line, int(m_document->TextModel().GetLine(line)->Text().size()), CaretScroll::Keep);
        QTest::keyClicks(view, keys);
        return WaitForList();
    }

    // Ctrl+Space at the end of a line, the key's text as the platform gives
    // it (a blank, or none), and the list it opens.
    CPopupListCtrl* CtrlSpaceAndWaitForList(
        CSourceEdit* view, int line, const QString& text = QStringLiteral(" "))
    {
        view->setFocus();
        PutCaretAtEnd(view, line);
        QTest::sendKeyEvent(QTest::Press, view, Qt::Key_Space, text, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, view, Qt::Key_Space, text, Qt::ControlModifier);
        return WaitForList();
    }

    static CPopupListCtrl* WaitForList()
    {
        QTest::qWaitFor(
            [] {
                platform::MessageHub::PumpPending();
                return CPopupListCtrl::TopList() != nullptr;
            },
            20000);
        return CPopupListCtrl::TopList();
    }

    // Escape on the list and the list gone.
    static void CloseList(CPopupListCtrl* list)
    {
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] {
            Settle();
            return CPopupListCtrl::TopList() == nullptr;
        }));
    }

    // Types the keys faster than the program follows: every key waits in the
    // window's queue before the first is handled, as when the user types on
    // while a completion script runs. '\r' is Enter.
    static void TypeAhead(CSourceEdit* view, const QString& keys)
    {
        view->setFocus();
        QWindow* window = view->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        for (const QChar key : keys) {
            const int code = key == u'\r' ? int(Qt::Key_Return) : int(key.toUpper().unicode());
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, key));
        }
        // Done when the keys and what they set going have run and no list is open.
        QTest::qWaitFor(
            [] {
                platform::MessageHub::PumpPending();
                return CPopupListCtrl::TopList() == nullptr;
            },
            20000);
        Settle();
    }

    static QStringList Rows(const CPopupListCtrl& list)
    {
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            rows << list.item(row)->text();
        return rows;
    }

    QString Line(int line) const { return m_document->TextModel().GetLine(line)->Text(); }
    void PutCaretAtEnd(CSourceEdit* view, int line) const
    {
        view->SetCaretLine(line, int(Line(line).size()), CaretScroll::Keep);
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            platform::MessageHub::PumpPending();
            QApplication::processEvents();
        }
    }

    std::unique_ptr<CLanternDocManager> m_manager = std::make_unique<CLanternDocManager>();
    CSourceDoc* m_document = nullptr;
};
