#pragma once

#include "base/HelperTestFolders.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "documents/DocManager.h"
#include "documents/DocumentSettings.h"
#include "documents/FileChangedDialog.h"
#include "documents/SideFiles.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

// What the documents send to the main window, recorded: output lines, the
// status text, status pane 2 and the files handed over for later deletion.
class CMainFrameRecorder {
public:
    CMainFrameRecorder()
        : m_target(&m_owner,
            [this](platform::MessageId id, platform::WParam wParam, platform::LParam lParam,
                platform::RecordPtr record) { return Handle(id, wParam, lParam, record); })
    {
        SetMainFrameTarget(m_target.Handle());
    }
    ~CMainFrameRecorder() { SetMainFrameTarget({}); }
    CMainFrameRecorder(const CMainFrameRecorder&) = delete;
    CMainFrameRecorder& operator=(const CMainFrameRecorder&) = delete;

    QString Output() const { return output.join(QString()); }

    QStringList output;
    QString statusText;
    QString pane2;
    QStringList deleteLater;
    QStringList openFileIn; // extension, then folder, per request
    QPoint caretPosition; // column and line as the status bar shows them, from 1

private:
    platform::MessageResult Handle(
        platform::MessageId id, platform::WParam wParam, platform::LParam lParam, platform::RecordPtr& record)
    {
        switch (id) {
        case WM_IDE_OPEN_FILE_IN:
            openFileIn << *reinterpret_cast<const QString*>(wParam)
                       << *reinterpret_cast<const QString*>(lParam);
            break;
        case WM_IDE_OUTPUT_TEXT:
            output << reinterpret_cast<const COutputTextRecord*>(lParam)->text;
            break;
        case WM_IDE_OUTPUT_TEXT_POSTED:
            if (const auto* posted = platform::RecordValue<COutputTextRecord>(record))
                output << posted->text;
            break;
        case WM_IDE_SET_STATUS_TEXT:
            statusText = *reinterpret_cast<const QString*>(lParam);
            break;
        case WM_IDE_SHOW_CARET_POSITION:
            caretPosition = QPoint(int(wParam), int(lParam));
            break;
        case WM_IDE_SET_STATUS_PANE_2:
            pane2 = *reinterpret_cast<const QString*>(lParam);
            break;
        case WM_IDE_DELETE_FILE_LATER:
            if (const auto* path = platform::RecordValue<QString>(record))
                deleteLater << *path;
            break;
        default:
            break;
        }
        return 0;
    }

    QObject m_owner;
    platform::MessageTarget m_target;
};

// Message boxes answered from a queue (then with a default), every text kept.
class CBoxAnswers {
public:
    explicit CBoxAnswers(int defaultAnswer = platform::IDNO)
        : m_default(defaultAnswer)
        , m_scope([this](const QString& text, unsigned, const QString&) {
            asked << text;
            if (answers.empty())
                return m_default;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        })
    {
    }
    QStringList asked;
    std::deque<int> answers;

private:
    int m_default;
    platform::ScopedMessageBoxAnswerer m_scope;
};

// A line's new text, as the editor would set it: the document is modified.
void SetSourceLine(class CSourceDoc& document, int line, const QString& text);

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
