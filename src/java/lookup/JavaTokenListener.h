#pragma once

#include "java/lookup/JavaTokenTree.h"
#include "java/parser/JavaParserBase.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <vector>

class CXToken;

// The listener behind Java.parse: one parse of a source as a tree of script
// tokens. The root ("file") stands for the source, its children for the
// top-level types, theirs for members; methods and constructors carry their
// result and parameters, and local variables appear as "field" children of
// their member. A syntax error marks the root with the attributes -1 and is
// written to the output panel once a line. One parse on the calling thread;
// the tree goes to whoever takes the root.
class CJavaTokenListener final : public CJavaParserBase {
public:
    enum class Errors { Silent, Reported };
    enum class Fields { Skipped, Included };

    CJavaTokenListener(const QString& fileName, const QString& text, Errors errors, Fields fields);

    platform::DispatchRef<CXToken> Root() const { return m_tree.Root(); }

    bool GetResultText(QString& out) override;
    void OnSyntaxError(CJavaLexState* state, bool fatal) override;
    bool OnTokenPosition(int, int) override { return true; }
    void OnClassEnd(CParseToken* end) override { EndScope(u"end of class", end); }
    void OnAnonymousClassEnd(CParseToken* end) override { EndScope(u"end of class", end); }
    void OnInterfaceEnd(CParseToken* end) override { EndScope(u"end of class", end); }
    void OnMethodEnd(CParseToken* end) override { EndScope(u"end of method", end); }
    void OnConstructorEnd(CParseToken* end) override { EndScope(u"end of constructor", end); }
    bool OnClassBegin(CParseToken* name, CParseToken*, int flags, CParseTokenList*, int, int) override;
    bool OnAnonymousClassBegin(const char* name, CParseToken* type, int firstOption, int, int) override;
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList*, int, int) override;
    bool OnConstructorBegin(
        int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int) override;
    bool OnMethodBegin(
        int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override;
    void OnType(CParseToken*) override { }
    void OnPackage(const char*) override { }
    void OnImport(const char*) override { }
    void OnImportOnDemand(const char*) override { }

private:
    void AppendParameters(CXToken& member, const CParseToken* firstType);
    void EndScope(const char16_t* type, const CParseToken* end);

    CJavaTokenTree m_tree;
    QString m_fileName;
    Errors m_errors;
    Fields m_fields;
};
