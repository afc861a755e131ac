/*
 * Builds the objects that scripts receive from the Java lookups' plain structures. Each function
 * makes new objects, fills them and gives them back through a reference-counted pointer or a
 * value, so no state is shared between calls. One local helper makes the tokens for trees, member
 * lists and package lists alike, and the tree function links them by the parent index each plain
 * token carries.
 */
#include "scripting/objects/java/JavaScriptValues.h"

#include "java/lookup/JavaCompletion.h"
#include "java/lookup/JavaTokenTree.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Attributes that are absent are left unset, which is not the same as setting them to 0.
DispatchRef<CXToken> Token(
    const QString& text, const QString& type, int line, int character, std::optional<int> attributes)
{
    DispatchRef<CXToken> token(new CXToken);
    token->SetToken(text, line, character, type, QString());
    if (attributes)
        token->SetAttributesInt(*attributes);
    return token;
}

} // namespace

DispatchPtr JavaTokenTreeObject(const std::vector<CJavaTreeToken>& tokens)
{
    // A parent comes before its children, so each token's parent is made first.
    std::vector<DispatchRef<CXToken>> made;
    made.reserve(tokens.size());
    for (const CJavaTreeToken& each : tokens) {
        made.push_back(Token(each.text, each.type, each.line, each.character, each.attributes));
        // A parent index must be smaller than the token's own, or it would point past what is made
        // so far. With parents -1, 0, 0, 1 the second and third tokens go under the first and the
        // fourth under the second.
        if (each.parent >= 0)
            made[std::size_t(each.parent)]->AddChild(DispatchPtr(made.back()));
    }
    // Only the first token is handed out, and the rest is reached through it. No tokens give a
    // null pointer.
    return made.empty() ? DispatchPtr() : DispatchPtr(made.front());
}

Variant JavaMemberListValue(const std::vector<CJavaMemberToken>& members)
{
    // Made even for no members, so the script gets an empty List it can walk.
    DispatchRef<CXList> list(new CXList);
    for (const CJavaMemberToken& member : members)
        list->AddTailObject(DispatchPtr(
            Token(member.m_text, member.m_type, member.m_line, member.m_character, member.m_attributes)));
    return Variant(DispatchPtr(list));
}

Variant JavaTypeAnswerValue(const CJavaTypeAnswer& answer)
{
    DispatchRef<CXAssociation> association(new CXAssociation);
    association->SetKeyAndValueText(answer.key, JavaTypeKindText(answer.kind));
    // Only a list answer carries names; for the other kinds the info object and the name stay as
    // they were created.
    if (answer.kind == CJavaTypeAnswer::Kind::List) {
        DispatchRef<CXList> names(new CXList);
        // These names have no place in a source text, so line, character and attributes are all 0.
        for (const CClassNameEntry& entry : answer.names)
            names->AddTailObject(
                DispatchPtr(Token(entry.name, entry.isClass ? u"class"_s : u"package"_s, 0, 0, 0)));
        association->SetInfoObject(DispatchPtr(names));
        association->SetName(answer.key);
    }
    return Variant(DispatchPtr(association));
}

Variant JavaClassOfLineValue(const CJavaClassOfLine& found)
{
    DispatchRef<CXAssociation> association(new CXAssociation);
    association->SetKeyTextAndBool(found.className, found.located);
    return Variant(DispatchPtr(association));
}
