#pragma once

// A kind's tab and indentation settings, in the stored order of "TabInfo".
struct CTemplateTabSettings {
    int tabWidth = 4;
    int indentWidth = 4;
    int spacesForTab = 0;
    int spacesForIndent = 0;
    int autoIndentOption = 2;
    int indentOpenBrace = 0;
    int indentCloseBrace = 0;
    int indentComment = 1;
    int indentCaseLabels = 0;
    friend bool operator==(const CTemplateTabSettings&, const CTemplateTabSettings&) = default;
};

// The program-wide tab settings ("TabInfo") that seed every kind's and every new view's.
CTemplateTabSettings GlobalTabSettings();
