#pragma once

#include "java/parser/JavaParserBase.h"

// A listener that takes every report and answers "go on": the base of
// listeners that care for a few operations only (a class view, a benchmark,
// a test of the pool). Same thread rule as its base.
class CJavaSilentListener : public CJavaParserBase {
public:
    void OnSyntaxError(CJavaLexState*, bool) override { }
    bool OnTokenPosition(int, int) override { return true; }
    void OnClassEnd(CParseToken*) override { }
    void OnAnonymousClassEnd(CParseToken*) override { }
    void OnInterfaceEnd(CParseToken*) override { }
    void OnMethodEnd(CParseToken*) override { }
    void OnConstructorEnd(CParseToken*) override { }
    bool OnClassBegin(CParseToken*, CParseToken*, int, CParseTokenList*, int, int) override { return true; }
    bool OnAnonymousClassBegin(const char*, CParseToken*, int, int, int) override { return true; }
    bool OnInterfaceBegin(CParseToken*, int, CParseTokenList*, int, int) override { return true; }
    bool OnConstructorBegin(int, CParseToken*, CParseToken*, CParseToken*, int, int) override { return true; }
    bool OnMethodBegin(int, CParseToken*, CParseToken*, CParseToken*, int, int) override { return true; }
    bool OnField(CParseToken*, CParseToken*, int) override { return true; }
    bool OnLocalVariable(CParseToken*, CParseToken*, int) override { return true; }
    void OnType(CParseToken*) override { }
    void OnPackage(const char*) override { }
    void OnImport(const char*) override { }
    void OnImportOnDemand(const char*) override { }
};
