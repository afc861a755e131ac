#pragma once

#include "java/lookup/JavaTokenTree.h"
#include "java/parser/JavaParserBase.h"

#include <QString>
#include <vector>

// The base of the listeners that answer a parse with a tree of tokens (the
// token tree behind Java.parse, the factors behind Java.getFactors): the
// tree under its "file" root, the source's path as the result text, and the
// methods and constructors, each with its result type and parameters. A
// listener decides how a type is written (as in the source, or resolved) and
// where a parameter's name goes. One parse on the calling thread.
class CJavaTreeListener : public CJavaParserBase {
public:
    const std::vector<CJavaTreeToken>& Tokens() const noexcept { return m_tree.Tokens(); }

    bool GetResultText(QString& out) override;
    bool OnTokenPosition(int, int) override { return true; }
    bool OnMethodBegin(
        int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int) override;
    bool OnConstructorBegin(
        int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int) override;
    void OnType(CParseToken*) override { }

protected:
    // Where a parameter's "parameterName" goes: beside its "parameterType"
    // under the member, or under the type.
    enum class ParameterNames { BesideTypes, UnderTypes };

    CJavaTreeListener(
        const QString& fileName, const QString& text, const QString& rootText, ParameterNames names);

    // A type's text in the tree: as written unless the listener resolves it.
    virtual QString TypeText(const CParseToken& type) const { return TokenText(&type); }

    CJavaTokenTree m_tree;
    QString m_fileName;

private:
    void AppendParameters(const CParseToken* firstType);

    ParameterNames m_parameterNames;
};
