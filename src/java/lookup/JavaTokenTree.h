#pragma once

#include "java/lookup/JavaSourceText.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <optional>
#include <vector>

class CXToken;

// A tree of script tokens that a listener grows during one parse: a "file"
// root (attributes 0) and the stack of open scopes below it, innermost last.
// The root is never popped, so an end without its begin leaves it in place.
// The tokens belong to the tree; whoever takes the root keeps them. One
// parse's thread.
class CJavaTokenTree {
public:
    CJavaTokenTree(const QString& text, const QString& rootText);

    const CJavaSourceText& Source() const noexcept { return m_source; }
    platform::DispatchRef<CXToken> Root() const { return m_root; }
    CXToken& Scope() const { return *m_scopes.back(); }

    // A new token appended to the parent's children.
    platform::DispatchRef<CXToken> Append(CXToken& parent, const QString& type, const QString& text,
        const CParseToken& at, std::optional<int> flags = std::nullopt);
    // A new token appended to the innermost scope, which it then becomes.
    void Push(const QString& type, const QString& text, const CParseToken& at, int flags);
    void Pop();

private:
    CJavaSourceText m_source;
    platform::DispatchRef<CXToken> m_root;
    std::vector<platform::DispatchRef<CXToken>> m_scopes; // innermost last; the root first
};
