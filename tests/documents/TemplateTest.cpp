/*
 * Checks the document kinds (templates) a document manager holds: how strongly a kind claims a
 * path, which strings, commands, tab settings and key handlers it keeps, and which template class
 * a script's definition yields. Most tests fetch a built-in kind from the manager by extension and
 * then call it directly, while a stub script command stands in where a kind needs commands.
 * Definitions go through DefineDocumentType, and the tests then look for the new kind in the
 * manager's lists and lookups. The shell starter and the icon theme settings are static, so the
 * tests that change them put them back before they end.
 */
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "platform/Profile.h"
#include "platform/automation/Dispatch.h"

#include <QIcon>

using namespace Qt::StringLiterals;

namespace {

// A script command as the template sees one.
class CTestCommand final : public platform::Dispatch, public CTemplateCommand {
public:
    // An empty key stands for a command without a shortcut; the filler commands below are made
    // that way.
    explicit CTestCommand(QString name, QString key = QString())
        : m_name(std::move(name))
        , m_key(std::move(key))
    {
    }
    std::optional<platform::DispId> GetIdOfName(QStringView) override { return std::nullopt; }
    // Reports success without running anything, because these tests only look at how a kind
    // registers and finds commands.
    platform::HResult Invoke(platform::DispId, platform::InvokeFlags, platform::DispParams&,
        platform::Variant*, platform::ExcepInfo*) override
    {
        return 0;
    }
    int CommandId() const override { return m_id; }
    // The template calls this from AddCommand, so the stored id shows whether a number was handed
    // out.
    void SetCommandId(int id) override { m_id = id; }
    QString CommandName() const override { return m_name; }
    // Built from the name so that the prompt a kind returns for an id can be traced to one
    // command: "first" gives "Runs first".
    QString Description() const override { return u"Runs "_s + m_name; }
    QString AcceleratorText() const override { return m_key; }
    // The key code and the modifiers are fixed and do not follow m_key, which is only the
    // displayed text.
    int KeyCode() const override { return 0x41; }
    int KeyModifiers() const override { return ControlModifier | ShiftModifier; }
    bool IsRemoved() const override { return false; }
    QString ScriptPath() const override { return {}; }
    bool RunsAsynchronously() const override { return false; }
    bool HasUpdateHandler() const override { return false; }
    platform::Variant Data() const override { return {}; }

private:
    QString m_name;
    QString m_key;
    // 0 means that no id was given yet; a command the template refuses must still hold it.
    int m_id = 0;
};

// Looks a kind up by its extension, dot included. The result is null when the template found is
// not an editor kind, so callers assert it before use.
CEditorMultiDocTemplate* Kind(CLanternDocManager& manager, const QString& extension)
{
    return dynamic_cast<CEditorMultiDocTemplate*>(manager.FindDocTemplate(extension));
}

} // namespace

class TemplateTest : public DocumentTest { };

// Each row asks one kind about one path. A kind answers native for its own extension whatever the
// case (foo.TXT), and foreign for the others; a path without an extension is native only to the
// "No type file" kind. For HTML, .html is a sure match while .htm is only a maybe.
TEST_F(TemplateTest, KindsAnswerWithMfcConfidences)
{
    auto* text = Kind(*m_manager, u".txt"_s);
    auto* html = Kind(*m_manager, u".html"_s);
    // This kind is found by walking the list and comparing names, as it is the one meant for files
    // without an extension.
    CEditorMultiDocTemplate* noType = nullptr;
    for (CMultiDocTemplate* docTemplate : m_manager->Templates()) {
        if (docTemplate->KindName() == u"No type file")
            noType = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate);
    }
    ASSERT_TRUE(text && html && noType);
    const struct {
        CEditorMultiDocTemplate* kind;
        const char16_t* path;
        Confidence expected;
    } cases[] = {
        { text, u"/x/foo.TXT", Confidence::YesAttemptNative },
        { text, u"/x/foo", Confidence::YesAttemptForeign },
        { text, u"/x/foo.html", Confidence::YesAttemptForeign },
        { noType, u"/x/foo", Confidence::YesAttemptNative },
        { noType, u"/x/foo.txt", Confidence::YesAttemptForeign },
        { html, u"/x/page.html", Confidence::YesAttemptNative },
        { html, u"/x/page.htm", Confidence::MaybeAttemptNative },
        { html, u"/x/page.txt", Confidence::YesAttemptForeign },
        { text, u".txt", Confidence::YesAttemptNative },
    };
    for (const auto& c : cases) {
        // MatchDocType can hand back an already open document through this argument. None of the
        // table's paths is open, so it has to stay null.
        CDocument* open = nullptr;
        EXPECT_EQ(c.kind->MatchDocType(QString::fromUtf16(c.path), open), c.expected)
            << QString::fromUtf16(c.path).toStdString();
        EXPECT_EQ(open, nullptr);
    }
    // A bare extension is never an open document, even when one of that name is open.
    const QString dotted = Write(u".txt"_s, "hidden\n");
    // The open file is itself called ".txt", so a lookup that compared only file names would take
    // the bare extension below for this document.
    ASSERT_NE(m_manager->OpenDocumentFileEx(dotted), nullptr);
    CDocument* open = nullptr;
    text->MatchDocType(u".txt"_s, open);
    EXPECT_EQ(open, nullptr);
}

// The count of 15 is checked before and after AddEditorDocTemplate: a custom kind goes into
// CustomKinds and leaves Templates as it was.
TEST_F(TemplateTest, TheKindsKeepTheirDocumentStrings)
{
    auto* text = Kind(*m_manager, u".txt"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->DocString(DocStringIndex::DocName), u"Text"_s);
    EXPECT_EQ(text->KindName(), u"Text file"_s);
    EXPECT_EQ(text->FilterName(), u"Text Files (*.txt)"_s);
    EXPECT_TRUE(text->EventFolder().endsWith(u"/EventHandlers/Text file"_s));
    EXPECT_EQ(m_manager->Templates().size(), 15u);
    // The custom kind: only File New offers it, and only its script makes documents.
    CEditorMultiDocTemplate* custom = m_manager->AddEditorDocTemplate(u"Report"_s, u"make.script"_s);
    EXPECT_TRUE(custom->scriptOnlyCreation);
    EXPECT_EQ(custom->KindName(), u"Report"_s);
    EXPECT_EQ(m_manager->Templates().size(), 15u);
    EXPECT_EQ(m_manager->CustomKinds().size(), 1u);
}

// Command ids run from 25000 to 28999, which makes room for 4000 commands: "first" plus 3999
// fillers. The next one must be refused, since 29000 lies outside the range that is routed to
// kinds.
TEST_F(TemplateTest, CommandsGetIdsInTheRoutedRangeOnly)
{
    auto* text = Kind(*m_manager, u".txt"_s);
    ASSERT_NE(text, nullptr);
    // The first command gets the lowest id, and the lookups by name and by id must both lead to
    // this same object.
    platform::DispatchRef<CTestCommand> first(new CTestCommand(u"first"_s, u"Ctrl+Shift+A"_s));
    ASSERT_TRUE(text->AddCommand(platform::DispatchPtr(first.get())));
    EXPECT_EQ(first->CommandId(), CEditorMultiDocTemplate::FirstCommandId);
    EXPECT_EQ(text->FindCommand(u"first"_s), first.get());
    EXPECT_EQ(text->FindCommandById(25000), first.get());
    EXPECT_EQ(text->GetCommandPrompt(25000), u"Runs first"_s);
    ASSERT_EQ(text->BuildAccelerators().size(), 1u);
    EXPECT_EQ(text->BuildAccelerators().front().commandId, 25000);
    // Each added command moves NextCommandId on, so the loop ends when the last routed id is
    // taken. All fillers share one name, which AddCommand accepts.
    while (text->NextCommandId() <= CEditorMultiDocTemplate::LastRoutedCommandId) {
        platform::DispatchRef<CTestCommand> filler(new CTestCommand(u"filler"_s));
        ASSERT_TRUE(text->AddCommand(platform::DispatchPtr(filler.get())));
    }
    EXPECT_NE(text->FindCommandById(28999), nullptr);
    // A refusal has to leave no trace: AddCommand returns false, the command keeps id 0, neither
    // lookup finds it, and the user gets a message box with the error.
    platform::DispatchRef<CTestCommand> tooMany(new CTestCommand(u"too many"_s));
    EXPECT_FALSE(text->AddCommand(platform::DispatchPtr(tooMany.get())));
    EXPECT_EQ(tooMany->CommandId(), 0) << "no id of another range is handed out";
    EXPECT_EQ(text->FindCommand(u"too many"_s), nullptr);
    EXPECT_TRUE(m_boxes.asked.last().startsWith(u"ERROR 104"_s));
    EXPECT_EQ(text->FindCommandById(29000), nullptr);
}

// What LoadTabInfo read counts as the unchanged state, so SaveTabInfo writes nothing until
// SetTabSettings brings a different value. Then the whole list is written, not just the changed
// number.
TEST_F(TemplateTest, TabSettingsAreStoredPerKindOnlyWhenChanged)
{
    auto* java = Kind(*m_manager, u".java"_s);
    ASSERT_NE(java, nullptr);
    platform::Profile profile;
    // Only three of the nine numbers are given: tab width 8, indent width 2 and spacesForTab 1.
    // The rest must keep the values the kind already had, such as autoIndentOption 2, the fifth
    // number in the saved text.
    profile.WriteString(u"TabInfo", u"Java file", u"8,2,1"_s);
    java->LoadTabInfo(profile);
    EXPECT_EQ(java->TabSettings().tabWidth, 8);
    EXPECT_EQ(java->TabSettings().indentWidth, 2);
    EXPECT_EQ(java->TabSettings().spacesForTab, 1);
    EXPECT_EQ(java->TabSettings().autoIndentOption, 2) << "missing numbers keep their values";
    // A second, empty profile is used so that a key found in it can only come from SaveTabInfo.
    platform::Profile saved;
    java->SaveTabInfo(saved);
    EXPECT_FALSE(saved.HasKey(u"TabInfo", u"Java file")) << "unchanged settings are not written";
    CTemplateTabSettings settings = java->TabSettings();
    settings.indentCaseLabels = 1;
    java->SetTabSettings(settings);
    java->SaveTabInfo(saved);
    EXPECT_EQ(saved.GetString(u"TabInfo", u"Java file"), u"8,2,1,0,2,0,0,1,1"_s);
}

// The command text is split into arguments before the path is put in, so quotes, spaces and
// semicolons in a file name stay inside one argument. Quotes in the command text itself group
// words, as in "/opt/my editor/run".
TEST_F(TemplateTest, AShellKindPassesThePathAsOneArgumentWithoutAShell)
{
    EXPECT_EQ(CShellFileMultiDocTemplate::CommandLineFor(
                  u"\"/opt/my editor/run\" --file=%1 -x"_s, u"/tmp/a b\"; rm -rf ~ #.txt"_s),
        (QStringList { u"/opt/my editor/run"_s, u"--file=/tmp/a b\"; rm -rf ~ #.txt"_s, u"-x"_s }));
    // Here %s is the placeholder. The path contains %1 itself, which must not be replaced a second
    // time, and %d is passed on as it stands.
    EXPECT_EQ(CShellFileMultiDocTemplate::CommandLineFor(u"viewer %s %d"_s, u"/p/%1.txt"_s),
        (QStringList { u"viewer"_s, u"/p/%1.txt"_s, u"%d"_s }));

    QString program;
    QStringList arguments;
    // Replaces the real start of a program with a recorder, so nothing is launched and the exact
    // program and arguments can be compared.
    CShellFileMultiDocTemplate::SetStarter([&](const QString& started, const QStringList& given) {
        program = started;
        arguments = given;
        return true;
    });
    CShellFileMultiDocTemplate shell(213, u"CLumenDoc"_s, u"CLayoutFrame"_s, u"CLumenView"_s, u"Drawing"_s,
        u"Drawings"_s, u".drw"_s, false, u"draw --open %1"_s);
    // Null is the expected result even though the starter reported success: the file goes to
    // another program and no document is made here.
    EXPECT_EQ(shell.OpenDocumentFileEx(u"/tmp/it's here.drw"_s, {}), nullptr);
    EXPECT_EQ(program, u"draw"_s);
    EXPECT_EQ(arguments, (QStringList { u"--open"_s, u"/tmp/it's here.drw"_s }));
    // The starter is static and the lambda refers to two local variables, so it must be removed
    // before they go out of scope; a later start would otherwise write to dead objects.
    CShellFileMultiDocTemplate::SetStarter({});
}

// The key name identifies a handler. Registering "Enter" again replaces the path, the enabled flag
// and the delay together, and the path is kept in lower case.
TEST_F(TemplateTest, RegisteringAKeyHandlerTwiceReplacesItsScript)
{
    auto* text = Kind(*m_manager, u".txt"_s);
    ASSERT_NE(text, nullptr);
    text->RegisterKeyHandler(u"Enter"_s, u"/Tools/One.script"_s, u"Enter"_s, true, 0);
    text->RegisterKeyHandler(u"Enter"_s, u"/Tools/Two.script"_s, u"Enter"_s, false, 250);
    CKeyHandler* handler = text->FindKeyHandler(u"Enter"_s);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->Path(), u"/tools/two.script"_s);
    EXPECT_FALSE(handler->enabled);
    EXPECT_EQ(handler->delay, 250);
    // A disabled handler does not run, and a call that only wants immediate handlers gets nothing.
    EXPECT_FALSE(text->RunKeyHandler(QChar(u'\r'), 0, 0, u"Enter"_s, u"line"_s, {}, true));
}

// The base kind decides the template, document and view classes. It may be a name in any case, an
// extension with or without its dot, or the address or path of a page, which gives a web editor.
// An unknown name such as "Cobol" falls back to the generic editor.
TEST_F(TemplateTest, ScriptsDefineKindsWhoseClassesFollowTheBaseKind)
{
    const QString page = Write(u"editor page.html"_s, "<html></html>");
    struct Case {
        QString baseKind;
        enum { Editor, Browser, Shell, WebEdit } templateClass;
        QString documentClass;
        QString viewClass;
        // The expected id, not always the one the definition asks for: browser and shell kinds get
        // 213 and the tex kind 280, although each of their definitions says 290.
        int resourceId;
    };
    const Case cases[] = {
        { QString(), Case::Editor, u"CSourceDoc"_s, u"CGenericEdit"_s, 280 },
        { u"HTM"_s, Case::Editor, u"CHtmlDoc"_s, u"CHtmlEdit"_s, 290 },
        { u".java"_s, Case::Editor, u"CSourceDoc"_s, u"CJavaSourceEdit"_s, 290 },
        { u"tex"_s, Case::Editor, u"CSourceDoc"_s, u"CTexEdit"_s, 280 },
        { u"JavaScript"_s, Case::Editor, u"CSourceDoc"_s, u"CJScriptEdit"_s, 290 },
        { u"text"_s, Case::Editor, u"CSourceDoc"_s, u"CTextEdit"_s, 290 },
        { u".vbs"_s, Case::Editor, u"CSourceDoc"_s, u"CVBScriptEdit"_s, 290 },
        { u"vrml"_s, Case::Editor, u"CVrmlDoc"_s, u"CVrmlEdit"_s, 290 },
        { u"browser"_s, Case::Browser, u"CLumenDoc"_s, u"CLumenView"_s, 213 },
        { u"shell"_s, Case::Shell, u"CLumenDoc"_s, u"CLumenView"_s, 213 },
        { u"http://example.invalid/editor.html"_s, Case::WebEdit, u"CWebDoc"_s, u"CWebEdit"_s, 290 },
        { page, Case::WebEdit, u"CWebDoc"_s, u"CWebEdit"_s, 290 },
        { u"Cobol"_s, Case::Editor, u"CSourceDoc"_s, u"CGenericEdit"_s, 290 },
    };
    int n = 0;
    for (const Case& testCase : cases) {
        // The row number goes into every name and extension so that no two definitions collide;
        // the first row becomes "Kind 1 file" with ".k1".
        ++n;
        CDocTypeDefinition definition;
        definition.kindName = u"Kind %1 file"_s.arg(n);
        definition.documentName = u"Doc%1"_s.arg(n);
        definition.filterName = u"Kind %1 Files (*.k%1)"_s.arg(n);
        definition.filterExtension = u".k%1"_s.arg(n);
        definition.baseKind = testCase.baseKind;
        definition.definitionName = u"definition %1"_s.arg(n);
        definition.folderName = u"Kind %1 folder"_s.arg(n);
        // Only the row with an empty base kind passes 0, which must turn into the default 280. The
        // tex row also expects 280 but passes 290, which shows that its base kind overrides the
        // definition.
        definition.resourceId = testCase.resourceId == 280 && testCase.baseKind.isEmpty() ? 0 : 290;
        const std::string label = testCase.baseKind.toStdString();
        CEditorMultiDocTemplate* made = m_manager->DefineDocumentType(definition);
        ASSERT_NE(made, nullptr) << label;
        // A template that is none of the three special classes counts as a plain editor kind.
        const auto madeClass = dynamic_cast<CWebEditMultiDocTemplate*>(made) ? Case::WebEdit
            : dynamic_cast<CShellFileMultiDocTemplate*>(made)                ? Case::Shell
            : dynamic_cast<CBrowserFileMultiDocTemplate*>(made)              ? Case::Browser
                                                                             : Case::Editor;
        EXPECT_EQ(madeClass, testCase.templateClass) << label;
        EXPECT_EQ(made->DocumentClass(), testCase.documentClass) << label;
        EXPECT_EQ(made->ViewClass(), testCase.viewClass) << label;
        EXPECT_EQ(made->ResourceId(), testCase.resourceId) << label;
        EXPECT_EQ(made->KindName(), definition.kindName) << label;
        // A browser kind drops both the definition name and the base kind; a shell kind drops only
        // the base kind.
        const bool browser = testCase.baseKind == u"browser";
        EXPECT_EQ(made->definitionName, browser ? QString() : definition.definitionName) << label;
        const bool keepsBase = !browser && testCase.baseKind != u"shell";
        EXPECT_EQ(made->baseKind, keepsBase ? testCase.baseKind : QString()) << label;
        // Web editor kinds are kept in a list of their own. A new kind is appended, so it has to
        // be the last entry of the list it belongs to.
        const auto& list = testCase.viewClass == u"CWebEdit" ? m_manager->WebEditTemplates()
                                                             : m_manager->ScriptDefinedTemplates();
        EXPECT_EQ(list.back(), made) << label;
    }
    // HTML kinds colour neither strings nor escapes.
    auto* html = m_manager->ScriptDefinedTemplates()[1];
    // Index 1 is the "HTM" row, the second one defined.
    EXPECT_TRUE(html->stringEscape.isNull());
    EXPECT_FALSE(html->colorDoubleQuotes);
    // The verb of a shell kind is its document name; its command is the folder text.
    CShellFileMultiDocTemplate* shell = nullptr;
    // The shell row is the tenth in the table, hence "Doc10" and "Kind 10 folder" below.
    for (CEditorMultiDocTemplate* kind : m_manager->ScriptDefinedTemplates()) {
        if (auto* found = dynamic_cast<CShellFileMultiDocTemplate*>(kind))
            shell = found;
    }
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->documentName, u"Doc10"_s);
    EXPECT_EQ(shell->Command(), u"Kind 10 folder"_s);
    // A web-page kind without a document name calls its documents "Untitled".
    CDocTypeDefinition unnamed;
    unnamed.kindName = u"Paged file"_s;
    unnamed.baseKind = page;
    EXPECT_EQ(m_manager->DefineDocumentType(unnamed)->documentName, u"Untitled"_s);
}

TEST_F(TemplateTest, ADefinedKindOpensItsFilesAndIsOfferedForNewFiles)
{
    // Asks for the sorted list before the definition on purpose: if the manager keeps that list,
    // defining a kind has to renew it, and without this call a stale one would go unnoticed.
    ASSERT_FALSE(m_manager->SortedTemplates().empty()) << "the dialogs have listed the kinds before";
    CDocTypeDefinition definition;
    definition.kindName = u"Ledger file"_s;
    definition.documentName = u"Ledger"_s;
    definition.filterName = u"Ledger Files (*.ledger)"_s;
    definition.filterExtension = u".ledger"_s;
    definition.baseKind = u"text"_s;
    CEditorMultiDocTemplate* ledger = m_manager->DefineDocumentType(definition);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(m_manager->FindDocTemplate(u".ledger"_s), ledger);
    const QString path = Write(u"june.ledger"_s, "rent 100\n");
    CDocument* document = m_manager->OpenDocumentFileEx(path);
    ASSERT_NE(document, nullptr);
    // The document was opened by path alone, so the extension must have led to the new kind rather
    // than to the text kind it is based on.
    EXPECT_EQ(document->GetDocTemplate(), ledger);
    EXPECT_TRUE(ledger->offerInFileNew);
    bool offered = false;
    for (CMultiDocTemplate* kind : m_manager->SortedTemplates())
        offered |= kind == ledger;
    EXPECT_TRUE(offered) << "the file dialogs list the new kind";

    // A file group: a filter without a File New name.
    CDocTypeDefinition group;
    // With no kind name and no base kind, the group still claims its extension and opens files in
    // the generic editor.
    group.filterName = u"Log Files (*.log)"_s;
    group.filterExtension = u".log"_s;
    group.offerInFileNew = 0;
    CEditorMultiDocTemplate* logs = m_manager->DefineDocumentType(group);
    EXPECT_FALSE(logs->offerInFileNew);
    EXPECT_EQ(logs->ViewClass(), u"CGenericEdit"_s);
    EXPECT_EQ(m_manager->FindDocTemplate(u".log"_s), logs);
}

// Every kind's windows carry a document picture: the file type's where the
// desktop knows the extension, a plain text page where it does not, never
// the toolkit's own logo.
TEST_F(TemplateTest, EveryKindHasADocumentPicture)
{
    // The desktop's icon themes as the program sees them on a desktop (the
    // offscreen platform knows none), with the fallback the program names.
    const QStringList paths = QIcon::themeSearchPaths();
    // These settings belong to the whole process, so they are saved here and put back at the end
    // for the tests that follow.
    const QString theme = QIcon::themeName();
    const QString fallbackTheme = QIcon::fallbackThemeName();
    QIcon::setThemeSearchPaths({ u"/usr/share/icons"_s });
    QIcon::setThemeName(u"hicolor"_s);
    QIcon::setFallbackThemeName(u"Adwaita"_s);
    struct Case {
        const char16_t* extension;
        const char16_t* picture;
    };
    for (const Case& row : { Case { u".script", u"text-x-generic" }, Case { u".qqzz", u"text-x-generic" },
             Case { u"", u"text-x-generic" }, Case { u".html", u"text-html" } }) {
        const QString extension = QString::fromUtf16(row.extension);
        SCOPED_TRACE(extension.toStdString());
        // The kind is built directly instead of through the manager, so any extension can be tried
        // without registering it.
        CEditorMultiDocTemplate kind(
            CEditorMultiDocTemplate::ExplicitForm { 281, u"CSourceDoc"_s, u"CSlateFrame"_s, u"CSourceEdit"_s,
                u"Kind"_s, u"Kind"_s, u"Kind files"_s, extension, true, u"Kind"_s });
        EXPECT_EQ(kind.GetDocumentIcon().name().toStdString(), QString::fromUtf16(row.picture).toStdString());
    }
    // The loop uses EXPECT and not ASSERT, so a failing row still gets this far and the settings
    // are restored.
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallbackTheme);
}
