/*
 * Gives scripts access to the properties of one index file. Values cross between script form and
 * node form through VariantToIndexNode and IndexNodeToVariant, while the wrapped file does the
 * storing. A walk starts with a position from getHeadPosition, which carries the id of the next
 * property and is moved on by each readNextProperty call. The final release of the object saves
 * the file.
 */
#include "scripting/objects/stores/IndexFile.h"

#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "scripting/objects/stores/IndexValues.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXIndexFile::classCXIndexFile { "CXIndexFile", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXIndexFile> };
static const RegisterRuntimeClass registerIndexFile(CXIndexFile::classCXIndexFile);

const MemberTable& CXIndexFile::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXIndexFile::GetType>(u"type"),
        ReadOnlyProperty<&CXIndexFile::GetFileName>(u"fileName"),
        ReadOnlyProperty<&CXIndexFile::GetCount>(u"count"),
        Method<&CXIndexFile::RemoveAll>(u"removeAll"),
        Method<&CXIndexFile::GetHeadPosition>(u"getHeadPosition"),
        Method<&CXIndexFile::WriteProperty>(u"writeProperty"),
        Method<&CXIndexFile::RemoveProperty>(u"removeProperty"),
        Method<&CXIndexFile::ReadNextProperty>(u"readNextProperty"),
        Method<&CXIndexFile::ReadProperty>(u"readProperty"),
    };
    return table;
}

Variant CXIndexFile::GetHeadPosition()
{
    return Variant(DispatchPtr(new CXPosition(this, m_file.FirstPropertyId())));
}

bool CXIndexFile::WriteProperty(QString name, Variant value)
{
    return m_file.WriteProperty(name, VariantToIndexNode(value));
}

Variant CXIndexFile::ReadNextProperty(Variant position)
{
    auto* token = static_cast<CXPosition*>(RequireObjectParameter(
        u"1"_s, position, CXPosition::classCXPosition, u"IndexFile.readNextProperty"_s));
    // A position made by another object gives an empty value and stays where it is, because its
    // property id has a meaning only in the file that issued it.
    if (token->Owner() != this)
        return {};
    CIndexFile::PropertyId next = token->Node();
    Variant entry = m_file.ReadNextProperty(
        next, [](const QString& name, CIndexNode* tree, const CIndexSource& source) {
            return Variant(
                DispatchPtr(new CXAssociation(Variant(name), IndexNodeToVariant(tree, &source, 0))));
        });
    // The same position object goes on to serve the next call, so a script loops with one token
    // and need not take a new one from the result.
    token->SetNode(next);
    return entry;
}

Variant CXIndexFile::ReadProperty(QString name, Variant key)
{
    // A key that yields no text counts as empty, and the whole property is then returned. A key is
    // also ignored when the property is not a map.
    const QString keyText = key.Resolved().ToText().ValueOr(QString());
    return m_file.ReadProperty(name, [&](CIndexNode* tree, const CIndexSource& source) {
        if (!tree)
            return Variant();
        if (tree->GetKind() != IndexKind::Map || keyText.isEmpty())
            return IndexNodeToVariant(tree, &source, 0);
        CIndexNode* child = static_cast<CIndexMapNode*>(tree)->Lookup(keyText);
        // The child is one level below the map, so it starts at depth 1, the same depth it has
        // when the whole map is converted from 0.
        return child ? IndexNodeToVariant(child, &source, 1) : Variant();
    });
}

void CXIndexFile::FinalRelease() noexcept
{
    // An exception must not leave this noexcept method, as that would end the program. A failed
    // save is logged instead, and the base release still runs.
    try {
        m_file.Save();
    } catch (const std::exception& failure) {
        WriteLogText(u"Index file: "_s + QString::fromUtf8(failure.what()));
    }
    AutomationObject::FinalRelease();
}
