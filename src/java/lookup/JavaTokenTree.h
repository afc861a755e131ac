#pragma once

#include "java/lookup/JavaSourceText.h"

#include <QString>
#include <optional>
#include <vector>

// One token of a tree a Java listener builds: what scripts see of a
// declaration, a reference or an end as a token (its kind, its text, its
// place: line from 0, character in UTF-16 units, and the modifier bits when
// it carries any), and the index of its parent in the tree (-1 for the root).
struct CJavaTreeToken {
    QString type;
    QString text;
    int line = 0;
    int character = 0;
    std::optional<int> attributes;
    int parent = -1;

    bool operator==(const CJavaTreeToken&) const = default;
};

// A tree of tokens that a listener grows during one parse: a "file" root
// (attributes 0) and the stack of open scopes below it, innermost last. The
// tokens are kept in the order they were made, so that a parent comes before
// its children and siblings keep their order. The root is never popped, so
// an end without its begin leaves it in place. One parse's thread.
class CJavaTokenTree {
public:
    static constexpr int RootIndex = 0;

    CJavaTokenTree(const QString& text, const QString& rootText);

    const CJavaSourceText& Source() const noexcept { return m_source; }
    const std::vector<CJavaTreeToken>& Tokens() const noexcept { return m_tokens; }
    void SetRootAttributes(int attributes) { m_tokens[RootIndex].attributes = attributes; }
    // The innermost open scope.
    int Scope() const noexcept { return m_scopes.back(); }
    const CJavaTreeToken& At(int index) const { return m_tokens[std::size_t(index)]; }

    // A new token appended to the parent's children; its index.
    int Append(int parent, const QString& type, const QString& text, const CParseToken& at,
        std::optional<int> flags = std::nullopt);
    // A new token appended to the innermost scope, which it then becomes.
    void Push(const QString& type, const QString& text, const CParseToken& at, int flags);
    void Pop();

private:
    CJavaSourceText m_source;
    std::vector<CJavaTreeToken> m_tokens; // the root first
    std::vector<int> m_scopes { RootIndex }; // indexes of the open scopes, innermost last
};
