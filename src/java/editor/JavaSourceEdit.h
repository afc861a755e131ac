#pragma once

#include "languages/WebEditViews.h"

#include <optional>

// The Java help script of the Tools folder ("Help/javaHelp.script"), while
// one is installed: it opens the index of the JDK's API documentation, or
// tells how to install it.
std::optional<QString> JavaHelpScript();
// Runs that script when one is installed.
void RunJavaHelp();

// The editor view of Java sources: the source editor with Java colouring
// (the Java keyword files, and words scripts bind to it), the three bracket
// pairs, smart indentation from the Java structure tags in both modes,
// Reformat as one undo step, and F1 or the help command running the Java
// context-help script. Created by class name
// from the Java files' template; UI thread only.
class CJavaSourceEdit : public CLanguageEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCJavaSourceEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJavaSourceEdit; }
    CKeywordMap& BoundKeywords() const override;

    // "&Java" of the Help menu: the index of the JDK's API documentation,
    // through the Java help script of the Tools folder.
    static constexpr int JavaHelpCommand = 40126;

    CJavaSourceEdit();

    void ConfigureFromTemplate() override;
    bool OnCommand(int id) override;
    // The Java help command is enabled while its script is installed.
    std::optional<CCommandState> UpdateCommand(int id) override;

protected:
    // F1 asks for help on the word at the caret, selected or not.
    void keyPressEvent(QKeyEvent* event) override;
};
