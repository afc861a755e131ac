#pragma once

#include "java/lookup/JavaTreeListener.h"

#include <QString>

// The listener behind Java.parse: one parse of a source as a tree of
// tokens. The root ("file") stands for the source, its children for the
// top-level types, theirs for members; methods and constructors carry their
// result and parameters, and local variables appear as "field" children of
// their member. A syntax error marks the root with the attributes -1 and is
// written to the output panel once a line. One parse on the calling thread.
class CJavaTokenListener final : public CJavaTreeListener {
public:
    enum class Errors { Silent, Reported };
    enum class Fields { Skipped, Included };

    CJavaTokenListener(const QString& fileName, const QString& text, Errors errors, Fields fields);

    void OnSyntaxError(CJavaLexState* state, bool fatal) override;
    void OnClassEnd(CParseToken* end) override { EndScope(u"end of class", end); }
    void OnAnonymousClassEnd(CParseToken* end) override { EndScope(u"end of class", end); }
    void OnInterfaceEnd(CParseToken* end) override { EndScope(u"end of class", end); }
    void OnMethodEnd(CParseToken* end) override { EndScope(u"end of method", end); }
    void OnConstructorEnd(CParseToken* end) override { EndScope(u"end of constructor", end); }
    bool OnClassBegin(CParseToken* name, CParseToken*, int flags, CParseTokenList*, int, int) override;
    bool OnAnonymousClassBegin(const char* name, CParseToken* type, int firstOption, int, int) override;
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList*, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override;
    void OnPackage(const char*) override { }
    void OnImport(const char*) override { }
    void OnImportOnDemand(const char*) override { }

private:
    void EndScope(const char16_t* type, const CParseToken* end);

    Errors m_errors;
    Fields m_fields;
};
