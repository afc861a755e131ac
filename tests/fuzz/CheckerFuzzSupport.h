#pragma once

// What the Check Syntax fuzz targets share: the input as text, the check's
// switches with every listing on, and one script run (the lexer's token
// stream, then a parse and an evaluation of the text as a script block).

#include "FuzzTarget.h"
#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"
#include "checker/ScriptScanner.h"
#include "checker/SyntaxCheckOptions.h"
#include "platform/TextCodec.h"

#include <string>

inline QString FuzzText(const std::uint8_t* data, std::size_t size)
{
    return platform::TextCodec::Decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))
        .text;
}

inline CSyntaxCheckOptions EveryListing()
{
    CSyntaxCheckOptions options;
    options.objectModel = true;
    options.explicitVariableCreation = true;
    return options;
}

// The token stream ends and never gives more tokens than the text can make;
// the model is freed at the end.
template <class Lexer> void RunFuzzScript(const std::uint8_t* data, std::size_t size, ScriptLanguage language)
{
    const std::u16string text = FuzzText(data, size).toStdU16String();
    FreeObjectModel();
    SetCheckOptions(EveryListing());
    ResetEvaluationBudget();
    CHtmlPageOM* page = NewNode<CHtmlPageOM>(QStringLiteral("fuzz.html"));
    SetCurrentPage(page);
    PushContext(page);
    PushContext(TopWindow());
    {
        Lexer lexer(text.c_str(), 1, *page);
        ParseValue value {};
        const std::size_t limit = 3 * text.size() + 16;
        std::size_t count = 0;
        while (lexer.Next(value) != 0 && count <= limit)
            ++count;
        FuzzCheck(count <= limit, "the token stream ends");
    }
    if (language == ScriptLanguage::JavaScript)
        page->RunJavaScript(text, nullptr, 1);
    else
        page->RunVBScript(text, nullptr, 1);
    page->Execute();
    FreeObjectModel();
    FuzzCheck(NodeCount() == 0, "the model is freed");
}
