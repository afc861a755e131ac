#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The object the C# completion scripts reach as the named item `CSharp`:
// the token tree of an editor's C# text, the type of the variable or
// expression before the caret, and the members of a class of a source or of
// the .NET class library. It has no state; one object serves every script.
// Script thread: editor text is read on the user-interface thread.
class CXCSharpUtilities final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXCSharpUtilities;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXCSharpUtilities; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { }

    // Script members.
    platform::Variant Parse(
        platform::Variant editor, platform::Variant reportErrors, platform::Variant includeFields);
    platform::Variant GetVariableType(platform::Variant editor, platform::Variant expression,
        platform::Variant folderList, platform::Variant secondList);
    platform::Variant GetClassMembers(platform::Variant editor, QString className, std::int32_t position,
        std::int32_t flags, platform::Variant file, platform::Variant folderList,
        platform::Variant listOrText);
    bool AddAssemblyList(platform::Variant list);
    void Reset(platform::Variant first, platform::Variant second);
    void UpdateSourcePathList(platform::Variant list);
};

// The parts of the expression that ends where completion was asked: the
// line's text up to there read backwards over names joined by '.', skipping
// bracketed parts, in source order ("x = a.b." gives a and b). None when no
// name stands there, or a bracket opens on an earlier line.
QStringList CutExpressionParts(const QString& lineText);
