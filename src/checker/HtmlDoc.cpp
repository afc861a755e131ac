/*
 * Connects the page commands of an HTML source document to the checker and the browser. OnCommand
 * runs a command and UpdateCommand tells whether it is enabled; ids they do not know go on to
 * CSourceDoc. Both the check and the browser run save the document first and work with the path
 * this returns, and both read their settings through the functions of HtmlDocSettings. Messages
 * about the browser run go to the output panel.
 */
#include "checker/HtmlDoc.h"

#include "base/FileUtilities.h"
#include "base/HelperPreferences.h"
#include "base/OutputWriter.h"
#include "checker/CheckerDialogs.h"
#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/HtmlDocSettings.h"
#include "checker/HtmlTagTable.h"
#include "checker/SyntaxCheck.h"
#include "documents/SourceDocActions.h"
#include "documents/WaitCursor.h"
#include "platform/ModalDialog.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CHtmlDoc::classCHtmlDoc { "CHtmlDoc", platform::RuntimeClass::NotSerializable,
    &CSourceDoc::classCSourceDoc, platform::CreateRuntimeObject<CHtmlDoc> };
// Runs during static initialisation and must stay below classCHtmlDoc: objects of one source file
// are initialised in the order they are defined.
static const platform::RegisterRuntimeClass registerHtmlDoc(CHtmlDoc::classCHtmlDoc);

namespace {

bool IsKeyDown(Qt::KeyboardModifier key)
{
    // Asks the window system for the keys held at this moment, not those of the last event Qt
    // handled.
    return QGuiApplication::queryKeyboardModifiers().testFlag(key);
}

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

CHtmlDoc::CHtmlDoc()
{
    BuildHtmlTagTable();
}

bool CHtmlDoc::OnCommand(int id)
{
    switch (id) {
    case CheckSyntaxCommand:
    case CompileCommand:
        OnCheckSyntax();
        return true;
    case ConfigureCommand:
        OnConfigure();
        return true;
    case RunBrowserCommand:
        OnRunBrowser();
        return true;
    default:
        return CSourceDoc::OnCommand(id);
    }
}

std::optional<CCommandState> CHtmlDoc::UpdateCommand(int id)
{
    switch (id) {
    case CheckSyntaxCommand:
    case CompileCommand:
    case ConfigureCommand:
        return CCommandState {};
    case RunBrowserCommand:
        return CCommandState { IsRunBrowserEnabled(), false };
    default:
        return CSourceDoc::UpdateCommand(id);
    }
}

void CHtmlDoc::OnCheckSyntax()
{
    const QString path = SaveDocumentBeforeRun(*this, false);
    const CWaitCursor wait(true);
    const int lastLine = TextModel().LineCount() - 1;
    const CTextLine* last = TextModel().GetLine(lastLine);
    // The check reads the editor's text from the first position to the end of the last line, not
    // the saved file. Without a last line it gets an empty string.
    const QString text
        = last ? TextModel().GetText(CTextPos(0, 0), CTextPos(lastLine, last->Length())) : QString();
    RunSyntaxCheck(text, path, GetSyntaxCheckOptions());
}

void CHtmlDoc::OnConfigure()
{
    platform::ModalDialog<CSyntaxCheckOptionsDialog> dialog(GetSyntaxCheckOptions(), DialogParent());
    if (dialog.exec() == QDialog::Accepted)
        SetSyntaxCheckOptions(dialog->Options());
}

bool CHtmlDoc::IsRunBrowserEnabled() const
{
    const QString browser = GetHtmlBrowserPath();
    return !browser.isEmpty() && QFileInfo::exists(browser) && !GetPathName().isEmpty();
}

QString CHtmlDoc::JoinArguments(const QStringList& arguments)
{
    QStringList quoted;
    for (QString argument : arguments) {
        // An argument with blanks or quotes must come back whole from splitCommand: my page.htm
        // becomes "my page.htm", and a"b becomes "a"""b".
        if (argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t')
            || argument.contains(u'"')) {
            // Three quotes stand for one inside quotes, as QProcess::splitCommand reads them.
            argument.replace(u"\""_s, u"\"\"\""_s);
            argument = u'"' + argument + u'"';
        }
        quoted.append(argument);
    }
    return quoted.join(u' ');
}

// The browser gets the page as one argument of its own and starts in the
// page's folder; the program's own working folder stays as it is.
void CHtmlDoc::OnRunBrowser()
{
    QString page = SaveDocumentBeforeRun(*this, false);
    ClearOutputText(nullptr, 1, 0);
    QString folder;
    QString name;
    if (!SplitPathBuffers(page, folder, name))
        return;
    QString browser = GetHtmlBrowserPath();
    const bool showAll = IsShowCommandInfo();
    if (showAll || IsKeyDown(Qt::ShiftModifier)) {
        platform::ModalDialog<CRunBrowserDialog> dialog(page, browser, DialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!QFileInfo::exists(dialog->TestFile())) {
            WriteCheckText(checktext::TestFileMissing.toString().arg(dialog->TestFile()));
            return;
        }
        page = dialog->TestFile();
        // The start folder follows the file chosen in the dialog, which need not be the document.
        folder = QFileInfo(page).absolutePath();
        // A new browser is stored at once, so it stays the setting even if the command line dialog
        // below is then cancelled.
        if (dialog->BrowserPath() != browser) {
            browser = dialog->BrowserPath();
            SetHtmlBrowserPath(browser);
        }
    }
    QStringList arguments { page };
    // Ctrl is tested only now, after the first dialog has closed, so it has to be held at this
    // point to bring up the command line.
    if (showAll || IsKeyDown(Qt::ControlModifier)) {
        platform::ModalDialog<CFinalCommandLineDialog> dialog(
            browser, JoinArguments(arguments), DialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return;
        // A command edited here serves this run only; it is not written back to the settings.
        browser = dialog->Command();
        arguments = QProcess::splitCommand(dialog->Parameters());
    }
    WriteCheckText(checktext::StartingBrowser.toString());
    if (!QProcess::startDetached(browser, arguments, folder))
        WriteCheckText(checktext::BrowserFailedToStart.toString().arg(browser));
}
