#pragma once

#include "java/parser/JavaParserBase.h"

#include <QByteArray>
#include <QStringList>
#include <string>

// A Java parse listener that writes every call it gets as one line of text
// ("OnField a : int flags=0x4 @3:8"), for tests that compare the calls with
// what a source must give. It can stop the parse at a chosen call.
class CRecordingListener : public CJavaParserBase {
public:
    explicit CRecordingListener(const QByteArray& source = {});

    QStringList m_calls;
    bool m_wantsReferences = false;
    QString m_stopAt; // the name of the call that answers false, if any
    bool m_recordTypes = false; // OnType is frequent: recorded only when asked
    bool m_recordPositions = true;

    void OnSyntaxError(CJavaLexState* state, bool fatal) override;
    bool OnTokenPosition(int line, int column) override;
    void OnClassEnd(CParseToken* end) override;
    void OnAnonymousClassEnd(CParseToken* end) override;
    void OnInterfaceEnd(CParseToken* end) override;
    void OnMethodEnd(CParseToken* end) override;
    void OnConstructorEnd(CParseToken* end) override;
    bool OnClassBegin(
        CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int) override;
    bool OnAnonymousClassBegin(const char* name, CParseToken* type, int, int, int) override;
    bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int) override;
    bool OnConstructorBegin(
        int flags, CParseToken* name, CParseToken* parameters, CParseToken* throws, int, int) override;
    bool OnMethodBegin(
        int flags, CParseToken* resultType, CParseToken* declarator, CParseToken* throws, int, int) override;
    bool OnField(CParseToken* declarator, CParseToken* type, int flags) override;
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) override;
    void OnNameReference(CParseToken* name) override;
    void OnMethodCall(CParseToken* method, CParseToken* firstArgument) override;
    bool WantsReferences() override { return m_wantsReferences; }
    void OnType(CParseToken* type) override;
    void OnPackage(const char* name) override;
    void OnImport(const char* name) override;
    void OnImportOnDemand(const char* name) override;

    // The calls whose text starts with the prefix.
    QStringList CallsStartingWith(const QString& prefix) const;

private:
    void Record(const QString& call, const CParseToken* at = nullptr);
    bool Answer(const QString& name) const { return m_stopAt != name; }
};

// The calls one to a line, for test messages and comparisons.
std::string Joined(const QStringList& calls);

// The texts of a token's chain after the token itself ("int", "x", ...).
QStringList ChainTexts(const CParseToken* head);
