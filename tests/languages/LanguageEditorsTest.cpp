/*
 * Checks the settings that belong to an editor's class name, the word stepping used for spelling,
 * the keyword data in the source tree, the companion document kinds for CAL templates, the
 * registration of file types and the set-up of the generic scanner from rules. The parts are
 * independent, but several share the global colour class table, which has to hold the built-in
 * classes before anything is coloured. The template tests run against a fake site that keeps its
 * kinds in a map. The desktop tests write below a temporary folder and read the files back.
 */
#include "ColoringTestSupport.h"
#include "languages/CalTemplateKinds.h"
#include "languages/DesktopFileTypes.h"
#include "languages/EditorLanguages.h"
#include "languages/TemplateLanguage.h"
#include "languages/TexTag.h"
#include "languages/TextEditWords.h"
#include "platform/RuntimeClass.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

// The plain-text, TeX and CAL template editors' language parts, the default
// keyword data, and file types on the desktop.

TEST(EditorLanguages, PlainTextHasNoSyntaxAndNeverColours)
{
    const CEditorLanguage* text = FindEditorLanguage(u"CTextEdit");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->colours);
    EXPECT_EQ(text->blockCommentOpen, QString());
    // An optional equals a value only when it holds one, so this checks that the field is set to
    // an empty text. Unset would fail here, and the TeX editor below relies on that difference.
    EXPECT_EQ(text->lineComment, QString());
    EXPECT_EQ(text->openDelimiters, QString());
    EXPECT_EQ(text->doubleQuoteStrings, false);
    EXPECT_EQ(text->createRootTag, nullptr);
}

TEST(EditorLanguages, TexKeepsCommentsDropsBracesAndColoursWithItsOwnScanner)
{
    const CEditorLanguage* tex = FindEditorLanguage(u"CTexEdit");
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(tex->colours);
    // Unset, not empty: the TeX editor does not override the line comment, whereas its open
    // delimiters are overridden with nothing.
    EXPECT_FALSE(tex->lineComment.has_value());
    EXPECT_EQ(tex->openDelimiters, QString());
    ASSERT_NE(tex->createRootTag, nullptr);
    // The factory hands a new tag to the caller, who owns it. It stands on no line until it is
    // given to a document.
    const std::unique_ptr<CSyntaxTag> root = tex->createRootTag();
    EXPECT_TRUE(root->IsKindOf(CTexTag::classCTexTag));
    EXPECT_EQ(root->m_type, JAVATAG);
    EXPECT_EQ(root->m_line, nullptr);
    EXPECT_TRUE(tex->helpKeyNeedsSelection);
    // Templates may make the TeX scanner by its class name.
    const platform::RuntimeClass* byName = platform::RuntimeClassRegistry::Instance().Find(u"CTexTag");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->CreateObject()->IsKindOf(CSyntaxTag::classCSyntaxTag));

    QTemporaryDir tools;
    // The path is given only when the script exists. The same call succeeds below once the file is
    // written, so an earlier miss is not remembered.
    EXPECT_FALSE(ContextHelpScriptPath(*tex, tools.path()));
    ASSERT_TRUE(
        testsupport::WriteFile(tools.filePath(u"help/TexContextHelp.script"_s), "function DoCommand() {}"));
    const auto script = ContextHelpScriptPath(*tex, tools.path());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->endsWith(u"help/TexContextHelp.script"_s));

    const CEditorLanguage* cal = FindEditorLanguage(u"CCALEditor");
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->colours);
    // The TeX script is in the folder by now, and the CAL editor still gets no path: the script
    // belongs to one editor.
    EXPECT_FALSE(ContextHelpScriptPath(*cal, tools.path()));
}

TEST(EditorLanguages, SpellingWordsOfPlainTextSkipNonLettersAcrossLines)
{
    // The digits, the apostrophe and the dollar sign are skipped, so don't gives two words and
    // $var_x gives var_x, whose underscore counts as part of the word. The empty line and the
    // dashes show that the search goes on over line ends.
    CColoredDocument document({ u"  12 don't $var_x"_s, u""_s, u"--  last"_s }, nullptr);
    CTextPos position(0, 0);
    QStringList words;
    // The call moves position to the start of the word it found and returns the word's length, or
    // 0 when no word is left.
    for (int length = NextPlainTextWord(document.Index(), position); length > 0;
         length = NextPlainTextWord(document.Index(), position)) {
        words << document.Line(position.m_line)->Mid(position.m_char, length);
        // The call leaves position on the word, so the caller has to step past it; otherwise the
        // next call would find the same word and the loop would not end.
        position.m_char += length;
    }
    EXPECT_EQ(words, (QStringList { u"don"_s, u"t"_s, u"var_x"_s, u"last"_s }));
    EXPECT_TRUE(IsWordDelimiter(u'\''));
    // The dollar sign is no delimiter here although the spelling search skips it: the two follow
    // different rules.
    EXPECT_FALSE(IsWordDelimiter(u'$'));
}

TEST(EditorLanguages, ShippedKeywordDataLoadsForEveryLanguage)
{
    ColorClassTable().DefineBuiltInClasses();
    const QString tools = testsupport::SourceDir() + u"/data/Tools"_s;
    // Both spellings of vbscript are listed because callers use either, and the folder has to be
    // found for both.
    for (const QString& language :
        { u"csharp"_s, u"script"_s, u"javascript"_s, u"vbscript"_s, u"VBScript"_s, u"vrml"_s, u"java"_s,
            u"html"_s, u"output"_s, u"Tex"_s, u"Generator"_s, u"php"_s, u"Velocity"_s }) {
        CKeywordMap map;
        EXPECT_GE(LoadKeywordClasses(language, map, KeywordCase::Sensitive, ColorClassTable(), tools), 1)
            << language.toStdString();
        EXPECT_FALSE(map.IsEmpty()) << language.toStdString();
    }
    CKeywordMap html;
    LoadKeywordClasses(u"html", html, KeywordCase::Sensitive, ColorClassTable(), tools);
    for (const QString& word : { u"<TABLE"_s, u"</TABLE>"_s, u"WIDTH"_s, u"<%"_s, u"%>"_s, u"<?"_s,
             u"<SERVER"_s, u"<WEBACCESS"_s, u"<PRE"_s })
        EXPECT_NE(html.Find(word), nullptr) << word.toStdString();
    EXPECT_EQ(html.Find(u"</BR>"), nullptr);
    // These lists are read as plain lines, without colour classes or a map.
    const QStringList open
        = ReadKeywordLines(testsupport::ReadFile(tools + u"/Data/Keywords/html/ExcludedTags/open.data"_s));
    const QStringList close
        = ReadKeywordLines(testsupport::ReadFile(tools + u"/Data/Keywords/html/ExcludedTags/close.data"_s));
    EXPECT_TRUE(open.contains(u"<BR"_s));
    // The blank at the end is part of the word, so this relies on ReadKeywordLines leaving blanks
    // alone.
    EXPECT_TRUE(open.contains(u"<P "_s));
    EXPECT_FALSE(open.contains(u"<P"_s)); // would leave "<PRE" out of the nesting too
    EXPECT_TRUE(close.contains(u"</P>"_s));
    CKeywordMap vbscript;
    LoadKeywordClasses(u"VBScript", vbscript, KeywordCase::Sensitive, ColorClassTable(), tools);
    EXPECT_NE(vbscript.Find(u"dim"), nullptr); // lower case: the VBScript scanner looks words up so
}

namespace {

struct CFakeTemplate {
    QString fileNewName;
    QString filterExtension;
    bool editor = true;
    bool companion = false;
};

// Stands in for the application's template list. A kind defined here can be found by its extension
// right afterwards, which is the order a successful definition needs. The map's nodes do not move
// when others are added, so the pointers handed out stay valid as long as the site does.
class CFakeTemplates : public CCalTemplateSite<CFakeTemplate> {
public:
    bool IsEditorTemplate(CFakeTemplate* source) override { return source->editor; }
    CCalSourceKind SourceKind(CFakeTemplate* source) override
    {
        return { source->fileNewName, source->filterExtension, QString(), u"kind"_s };
    }
    CFakeTemplate* FindTemplateForExtension(const QString& extension) override
    {
        const auto found = byExtension.find(extension);
        return found == byExtension.end() ? nullptr : &found->second;
    }
    bool DefineDocumentType(const CalTemplateKindRecord& record) override
    {
        // The record is kept before the window check, so a refused definition is counted too.
        records.push_back(record);
        if (!mainWindow)
            return false;
        byExtension[record.extension] = { record.displayName, record.extension };
        return true;
    }
    void SetUpCompanion(CFakeTemplate* companion) override { companion->companion = true; }
    void RegisterFileType(const QString& extension, const QString& displayName) override
    {
        registered << extension + u'|' + displayName;
    }

    // Set to false, this makes each definition fail.
    bool mainWindow = true;
    std::map<QString, CFakeTemplate> byExtension;
    std::vector<CalTemplateKindRecord> records;
    QStringList registered;
};

} // namespace

TEST(CalTemplateKinds, CompanionKindIsDefinedOnceAndRegistered)
{
    CFakeTemplates templates;
    CFakeTemplate html { u"HTML file"_s, u".html"_s };
    // Nothing is known for .html-template yet, so the kind is defined, looked up, set up as a
    // companion and registered.
    CFakeTemplate* companion = GetCalTemplateDocTemplate(&html, templates);
    ASSERT_NE(companion, &html);
    EXPECT_TRUE(companion->companion);
    ASSERT_EQ(templates.records.size(), 1u);
    const CalTemplateKindRecord& record = templates.records[0];
    // The words CAL Template go in before the final word: HTML file becomes HTML CAL Template
    // file. The extension .html becomes .html-template, and the type name uses it without the dot.
    EXPECT_EQ(record.displayName, u"HTML CAL Template file"_s);
    EXPECT_EQ(record.typeName, u"html Template"_s);
    EXPECT_EQ(record.extension, u".html-template"_s);
    EXPECT_EQ(record.extension2, u".html-template"_s);
    EXPECT_EQ(record.baseExtension, u".html"_s);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(record.eventFolder, u"CAL Template file"_s);
    EXPECT_EQ(record.resourceId, 317);
    // The desktop gets the extension without its leading dot, unlike the record.
    EXPECT_EQ(templates.registered, QStringList { u"html-template|HTML CAL Template file"_s });
    // The second call finds the kind by its extension and returns the same template, so no second
    // record appears.
    EXPECT_EQ(GetCalTemplateDocTemplate(&html, templates), companion);
    EXPECT_EQ(templates.records.size(), 1u);
    EXPECT_EQ(CalCompanionDirectiveChars(), u"#$\\"_s);

    CFakeTemplate browser { u"Web page"_s, u".htm"_s, false };
    // A source that is no editor template comes back unchanged, and so does one whose companion
    // cannot be defined.
    EXPECT_EQ(GetCalTemplateDocTemplate(&browser, templates), &browser);
    CFakeTemplates noWindow;
    noWindow.mainWindow = false;
    EXPECT_EQ(GetCalTemplateDocTemplate(&html, noWindow), &html);
    EXPECT_TRUE(noWindow.registered.isEmpty());

    const CalTemplateKindRecord bare
        = MakeCalTemplateKindRecord({ u"Text file"_s, u"txt"_s, u"text"_s, u"k"_s });
    // The base extension comes from the third field, with a dot put in front, while the type name
    // comes from the second.
    EXPECT_EQ(bare.baseExtension, u".text"_s);
    EXPECT_EQ(bare.typeName, u"txt Template"_s);
}

TEST(DesktopFileTypes, RegistersOnlyWhereNoOtherProgramHandlesTheExtension)
{
    QTemporaryDir home;
    // The name holds characters that XML reserves, and the program path holds a blank and a quote,
    // so each output format has something to escape.
    const CFileTypeRequest request { u"html-template"_s, u"HTML \"CAL\" <Template> file"_s,
        u"/opt/my tools/ta\"velin"_s, u"text-x-script"_s };
    ASSERT_EQ(RegisterFileType(request, home.path()), FileTypeRegistration::Written);
    const QString xml = QString::fromUtf8(
        testsupport::ReadFile(home.filePath(u"mime/packages/tavelin-html-template.xml"_s)));
    EXPECT_TRUE(xml.contains(u"type=\"application/x-tavelin-html-template\""_s)) << xml.toStdString();
    EXPECT_TRUE(xml.contains(u"<glob pattern=\"*.html-template\"/>"_s));
    EXPECT_TRUE(xml.contains(u"HTML &quot;CAL&quot; &lt;Template&gt; file"_s));
    const QString desktop = QString::fromUtf8(
        testsupport::ReadFile(home.filePath(u"applications/tavelin-html-template.desktop"_s)));
    EXPECT_TRUE(desktop.contains(u"MimeType=application/x-tavelin-html-template;\n"_s))
        << desktop.toStdString();
    // The path is quoted because of its blank. Its inner quote is escaped once for the quoted
    // argument, and that backslash is doubled for the entry's string format, so the file holds two
    // backslashes before the quote. The %f stays outside the quotes, where it still stands for the
    // file.
    EXPECT_TRUE(desktop.contains(u"Exec=\"/opt/my tools/ta\\\\\"velin\" %f\n"_s)) << desktop.toStdString();
    EXPECT_EQ(RegisterFileType(request, home.path()), FileTypeRegistration::AlreadyOurs);

    // A type the desktop already knows belongs to another program: nothing is written.
    QTemporaryDir other;
    EXPECT_EQ(RegisterFileType({ u"html"_s, u"HTML file"_s, u"/bin/x"_s, u"x"_s }, other.path()),
        FileTypeRegistration::OtherHandler);
    // The folder has to be quite empty, so not even the subfolders may be made before the check
    // for another handler.
    EXPECT_TRUE(QDir(other.path()).isEmpty());
    // The extension becomes part of two file names, so one with a path in it is refused, as is one
    // with a blank.
    EXPECT_EQ(RegisterFileType({ u"../x"_s, u"n"_s, u"/bin/x"_s, u"x"_s }, other.path()),
        FileTypeRegistration::Refused);
    EXPECT_EQ(RegisterFileType({ u"a b"_s, u"n"_s, u"/bin/x"_s, u"x"_s }, other.path()),
        FileTypeRegistration::Refused);
}

// What the desktop's own tools make of a registration: the MIME database
// builder takes the package, the desktop entry validator takes the entry,
// and the names read back as they were given (control characters as blanks).
TEST(DesktopFileTypes, WhatIsWrittenIsWhatTheDesktopReadsBack)
{
    struct Case {
        const char* what;
        CFileTypeRequest request;
        QString name; // as a reader of the entry sees it
    };
    const Case cases[] = {
        { "a control character in the name",
            { u"zqx"_s, u"Template\u0001file"_s, u"/usr/bin/tavelin"_s, u"x"_s }, u"Template file"_s },
        { "leading blanks in the name and icon",
            { u"zqy"_s, u"  Template file"_s, u"/usr/bin/tavelin"_s, u" x"_s }, u"  Template file"_s },
        { "a percent sign in the program's path",
            { u"zqz"_s, u"Template file"_s, u"/opt/100%/bin/tavelin"_s, u"x"_s }, u"Template file"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_EQ(RegisterFileType(c.request, home.path()), FileTypeRegistration::Written);
        const QString entry = home.filePath(u"applications/tavelin-"_s + c.request.extension + u".desktop"_s);
        // The validator judges the whole entry, which also covers the percent sign in the program
        // path of the third case.
        EXPECT_TRUE(testsupport::RunTool(u"desktop-file-validate"_s, { entry }).has_value())
            << testsupport::ReadFile(entry).constData();
        ASSERT_TRUE(
            testsupport::RunTool(u"update-mime-database"_s, { home.filePath(u"mime"_s) }).has_value());
        // The database builder lists the types it took in mime/types, so a package it could not
        // read would leave no trace there.
        EXPECT_TRUE(testsupport::ReadFile(home.filePath(u"mime/types"_s))
                        .contains(ProgramMimeType(c.request.extension).toUtf8()))
            << "the package was refused";
        // The entry's Name and Icon values as a reader takes them: blanks
        // around the "=" go, then the format's escapes are undone.
        QString name;
        QString icon;
        for (const QString& line : QString::fromUtf8(testsupport::ReadFile(entry)).split(u'\n')) {
            // Trimming has to come before \s is turned into a blank. The other way round would cut
            // off the leading blanks that the entry wrote as escapes, and the second case would
            // fail.
            QString value = line.section(u'=', 1).trimmed().replace(u"\\s"_s, u" "_s);
            if (line.startsWith(u"Name="_s))
                name = value;
            else if (line.startsWith(u"Icon="_s))
                icon = value;
        }
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(icon, c.request.iconName);
    }
    // An extension with a final line break names no file type.
    QTemporaryDir home;
    // This differs from the extension accepted above only by the line break, so the check has to
    // cover the text to its very end.
    EXPECT_EQ(RegisterFileType({ u"html-template\n"_s, u"n"_s, u"/bin/x"_s, u"x"_s }, home.path()),
        FileTypeRegistration::Refused);
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

TEST(TemplateLanguage, TheTemplatesRulesConfigureTheGenericScanner)
{
    ColorClassTable().DefineBuiltInClasses();
    CGenericEdit::CRules rules;
    rules.lineComment = u"#"_s;
    rules.singleQuoteStrings = false;
    rules.doubleQuoteStrings = true;
    rules.escapeChar = u'\\';
    // The hyphen lets end-if be read as one word. The blank allows keywords of several words.
    rules.specialKeywordChars = u"- "_s;
    // The expression finds words that start with @, and the keyword map then supplies their class.
    rules.specialKeywordExpression = u"@[a-z]*"_s;
    auto keywords = std::make_shared<CKeywordMap>();
    keywords->Insert(u"end-if"_s, ColorClassTable().DefineColorClass(1, u"t keywords", u"t\\keywords"));
    keywords->Insert(u"@at"_s, ColorClassTable().DefineColorClass(2, u"t at", u"t\\at"));
    const CGenericLanguageConfig config = MakeGenericLanguageConfig(rules, keywords, {}, nullptr);
    EXPECT_TRUE(ForcesFullRescan(config));
    CColoredDocument document(
        { u"end-if 'x' \"y\" @at # note"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    // With single quotes switched off 'x' stays plain, while "y" is coloured as a string.
    EXPECT_EQ(document.Render(0),
        u"«t keywords|end-if» 'x' «quoted string|\"y\"» «t at|@at» «line comment|# note»"_s);
    EXPECT_TRUE(document.Coloring().FirstTag()->NeedsLineStart());
}
