#pragma once

#include "languages/csharp/CSharpParseListener.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

// A listener that writes every call it receives as one line of text, so a
// test compares a parse's reports with a list. ContinueScan answers true
// until `stopAfterTokens` tokens were asked for (negative: never stops).
class CRecordingListener : public CCSharpParseListener {
public:
    explicit CRecordingListener(QByteArray text, int stopAfterTokens = -1);

    void OnSyntaxError(int line, bool fatal) override;
    bool ContinueScan() override;
    void EndClass(const CParseToken& closingBrace) override;
    void EndInterface(const CParseToken& closingBrace) override;
    void EndMethod(const CParseToken& closingToken) override;
    void EndConstructor(const CParseToken& closingBrace) override;
    void EndStruct(const CParseToken& closingBrace) override;
    bool BeginClass(const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginInterface(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginStruct(
        const CParseToken& name, unsigned modifiers, std::span<const CParseToken> bases) override;
    bool BeginConstructor(
        unsigned modifiers, const CParseToken& name, const CParseToken* parameters) override;
    bool BeginMethod(unsigned modifiers, const CParseToken& returnType, const CParseToken& name,
        const CParseToken* parameters) override;
    bool AddField(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;
    bool AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned modifiers) override;
    void BeginNamespace(const CParseToken& name) override;
    void EndNamespace() override;
    void AddUsingAlias(const QString& alias, const QString& target) override;
    void AddUsingNamespace(const QString& name) override;

    QStringList calls;
    int tokensAsked = 0;
    // The call whose text starts with this answers false (stops the parse).
    QString refuse;

private:
    bool Answer(const QString& call);
    int m_stopAfterTokens;
};

// Parses `text` and answers the recorded calls, with the result last.
QStringList ParseCalls(const std::string& text);
