/*
 * Turns token codes into the words that messages use for them, in one switch that keeps no state.
 */
#include "scripthost/cal/CalTokens.h"

using namespace Qt::StringLiterals;

QString CalTokenName(CalToken token)
{
    switch (token) {
    case CalToken::Load:
        return u"load"_s;
    case CalToken::Set:
        return u"set"_s;
    case CalToken::Parse:
        return u"parse"_s;
    case CalToken::Script:
        return u"script"_s;
    case CalToken::Include:
        return u"include"_s;
    case CalToken::If:
        return u"if"_s;
    case CalToken::Function:
        return u"function"_s;
    case CalToken::Foreach:
        return u"foreach"_s;
    // EndBlock owns the word "end"; the code named End falls through to the default and reads
    // "unknown".
    case CalToken::EndBlock:
        return u"end"_s;
    case CalToken::ElseIf:
        return u"elseif"_s;
    case CalToken::Else:
        return u"else"_s;
    case CalToken::Define:
        return u"define"_s;
    case CalToken::CallByName:
        return u"callfunction"_s;
    case CalToken::Reference:
        return u"reference"_s;
    case CalToken::Ordinary:
        return u"begin"_s;
    // Codes without a word of their own, such as Open or Trim, also end here, so the result is
    // never empty.
    default:
        return u"unknown"_s;
    }
}
