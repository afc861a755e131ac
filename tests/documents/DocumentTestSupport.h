#pragma once

#include "base/HelperTestFolders.h"
#include "base/IdeMessages.h"
#include "base/OutputWriter.h"
#include "documents/DocManager.h"
#include "documents/Document.h"
#include "documents/DocumentSettings.h"
#include "documents/FileChangedDialog.h"
#include "documents/SideFiles.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// What the documents ask of the main window, recorded: output lines, the
// status texts, status pane 2, the signals to whoever waits for a file and
// the files handed over for later deletion.
class CMainFrameRecorder final : public CMainFrameStandIn {
public:
    void SetStatusText(const QString& text) override
    {
        statusText = text;
        statusTexts << text;
    }
    void SignalWaitEvent() override { ++waitSignals; }
    void SetStatusPane2(const QString& text) override { pane2 = text; }
    void ShowCaretPosition(int column, int line) override { caretPosition = QPoint(column, line); }
    void DeleteFileLater(const QString& path) override { deleteLater << path; }
    bool OpenFileIn(const QString& type, const QString& folder) override
    {
        openFileIn << type << folder;
        return false;
    }

    QString statusText; // the last one
    QStringList statusTexts;
    int waitSignals = 0;
    QString pane2;
    QStringList deleteLater;
    QStringList openFileIn; // extension, then folder, per request
    QPoint caretPosition; // column and line as the status bar shows them, from 1
};

// Message boxes answered from a queue (then with a default), every text and
// type kept.
class CBoxAnswers {
public:
    explicit CBoxAnswers(int defaultAnswer = platform::IDNO)
        : m_default(defaultAnswer)
        , m_scope([this](const QString& text, unsigned type, const QString&) {
            asked << text;
            types << type;
            if (answers.empty())
                return m_default;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        })
    {
    }
    QStringList asked;
    QList<unsigned> types;
    std::deque<int> answers;

private:
    int m_default;
    platform::ScopedMessageBoxAnswerer m_scope;
};

// Answers the editors' Save dialogs as a user does: types each name in turn
// and accepts it as the Save button does, until the dialog takes one; when
// the names run out, Cancel. The questions the dialog asks of its own
// (whether to replace a file) are kept and answered Yes, as by a user who
// means the name. Installed for its lifetime.
class CSaveDialogUser {
public:
    explicit CSaveDialogUser(QStringList names);
    ~CSaveDialogUser();
    CSaveDialogUser(const CSaveDialogUser&) = delete;
    CSaveDialogUser& operator=(const CSaveDialogUser&) = delete;

    int dialogs = 0; // how many dialogs were shown
    QStringList proposed; // the name each dialog opened with
    QStringList dialogQuestions; // the texts of the dialogs' own questions

private:
    QStringList m_names;
};

// A line's new text, as the editor would set it: the document is modified.
void SetSourceLine(class CSourceDoc& document, int line, const QString& text);

// A view that holds edits of its own not yet handed to the document, as
// the visual editor's page does: "typed in the page" in place of the text.
class CPageStandIn : public CDocumentView {
public:
    QWidget* ViewWidget() override { return nullptr; }
    bool HoldsUnstoredEdits() const override { return true; }
    std::optional<QString> UnstoredText() const override { return QStringLiteral("typed in the page"); }
};

// A program layout in a temporary folder, the main window recorder, answered
// message boxes, default settings, the side-file index and a document manager
// with the built-in templates, for every document test.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString PathOf(const QString& name) const { return m_layout.Root() + u'/' + name; }
    QString Write(const QString& name, const QByteArray& bytes);
    static QByteArray Read(const QString& path) { return testsupport::ReadFile(path); }
    class CSourceDoc* Open(const QString& path);
    // A line's new text, as the editor would set it: the document is modified.
    static void SetLine(class CSourceDoc& document, int line, const QString& text);

    CTestFolderLayout m_layout;
    CMainFrameRecorder m_frame;
    CBoxAnswers m_boxes;
    std::unique_ptr<CLanternDocManager> m_manager;
};

// A document test whose documents open in a shown main window's document
// area, as a user has them.
class DocumentAreaTest : public DocumentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QMainWindow m_window;
    QMdiArea* m_area = new QMdiArea;
};
