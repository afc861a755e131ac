#pragma once

#include "documents/SourceDoc.h"

#include <QString>
#include <QStringList>

// The document of an HTML file edited as text: a source document with the
// page commands — Check Syntax (and Compile, its F6 twin) that checks the
// page's HTML and scripts into the output panel, Configure for the check's
// switches, and Run Browser, which starts the configured browser on the
// saved page. Made by class name ("CHtmlDoc") through the HTML template and
// the types bound to the HTML editor. UI thread only.
class CHtmlDoc : public CSourceDoc {
public:
    static const platform::RuntimeClass classCHtmlDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlDoc; }

    static constexpr int CheckSyntaxCommand = 40132;
    static constexpr int CompileCommand = 32910;
    static constexpr int ConfigureCommand = 40070;
    static constexpr int RunBrowserCommand = 40091;

    // Builds the tag table of the checker the first time.
    CHtmlDoc();

    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

    // Saves the page when it must and checks the text in the editor.
    void OnCheckSyntax();
    // Shows the Configure dialog and stores all six switches on OK.
    void OnConfigure();
    // Starts the browser on the saved page (with its dialogs when asked).
    void OnRunBrowser();
    // Enabled with a browser file and a page that has a path.
    bool IsRunBrowserEnabled() const;

    // The arguments as one editable line, quoted where they hold blanks or quotes.
    static QString JoinArguments(const QStringList& arguments);
};
