#pragma once

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "checker/SyntaxCheckOptions.h"

#include <QString>
#include <QWidget>
#include <memory>

// Stands in as the main window for the checker's tests: it keeps the text
// the checker writes to the output panel, each piece as the panel would
// append it (a line-mode piece followed by a line break), with CR LF pairs
// written as LF, so expected output can be written as plain text.
class CheckerOutputCapture : public CMainFrameRequests {
public:
    CheckerOutputCapture();
    CheckerOutputCapture(const CheckerOutputCapture&) = delete;
    CheckerOutputCapture& operator=(const CheckerOutputCapture&) = delete;

    QString Text() const { return m_text; }
    void Clear() { m_text.clear(); }

    void WriteOutput(bool forward, const COutputTextRecord& record) override;

private:
    QWidget m_window;
    CMainFrameRegistration m_registration;
    QString m_text;
};

// A page's text as a document gives it to the check: lines joined by CR LF.
QString DocumentText(const QString& text);

// Runs Check Syntax over a page and answers what it wrote.
QString CheckPage(const QString& text, const QString& path = QStringLiteral("page.html"),
    const CSyntaxCheckOptions& options = {});

// The options a golden case names in its ".options" file ("Name=0|1" per line).
CSyntaxCheckOptions ReadOptionsFile(const QString& path);

class CHtmlPageOM;

// A page model as a check starts it (the page and its top window on the
// context stack), freed again at the end; with the output captured.
class PageModelFixture {
public:
    explicit PageModelFixture(const CSyntaxCheckOptions& options = {});
    ~PageModelFixture();
    PageModelFixture(const PageModelFixture&) = delete;
    PageModelFixture& operator=(const PageModelFixture&) = delete;

    CHtmlPageOM& Page() const { return *m_page; }
    QString Output() const { return m_capture.Text(); }
    void ClearOutput() { m_capture.Clear(); }

private:
    CheckerOutputCapture m_capture;
    CHtmlPageOM* m_page;
};
