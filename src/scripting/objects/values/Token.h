#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QString>
#include <cstdint>
#include <mutex>

// One piece of parsed source handed to scripts: a token, tag, attribute or
// member with its text, its place (line and character), a type name and class
// number set by its maker, a free attributes value and a list of child tokens,
// so that a whole parse tree travels as one value. Lists order tokens by
// class number, then by text. Its archive form (schema 3, versionable) holds
// every field; older schemas read fewer. Any thread: one lock guards the
// fields.
class CXToken final : public platform::AutomationObject, public IListOrdered {
public:
    static const platform::RuntimeClass classCXToken;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToken; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXToken() = default;
    CXToken(QString text, std::int32_t lineIndex, std::int32_t charIndex);

    // Script members.
    std::int32_t GetLineIndex() const;
    void SetLineIndex(std::int32_t line);
    std::int32_t GetCharIndex() const;
    void SetCharIndex(std::int32_t character);
    QString GetString() const;
    void SetString(QString text);
    QString GetTokenType() const;
    void SetTokenType(QString type);
    std::int32_t GetTokenClass() const;
    void SetTokenClass(std::int32_t tokenClass);
    platform::Variant GetAttributes() const;
    void SetAttributes(platform::Variant value);
    platform::Variant GetChildList() const;
    void SetChildList(platform::Variant value);
    QString GetLineSource() const;
    void SetLineSource(QString text);

    // For the program's parsers.
    void SetToken(
        QString text, std::int32_t lineIndex, std::int32_t charIndex, QString tokenType, QString lineSource);
    void SetAttributesInt(std::int32_t value);
    // Appends the child, making the child list on first use.
    void AddChild(platform::DispatchPtr child);

    int ListCompare(const platform::AutomationObject& other) const override;
    QString ListMatchText() const override { return GetString(); }

private:
    mutable std::mutex m_mutex;
    QString m_lineSource; // guarded by m_mutex; also reached as `info`
    platform::Variant m_attributes; // guarded by m_mutex
    platform::Variant m_childList; // guarded by m_mutex; a List of tokens when there are children
    std::int32_t m_lineIndex = 0; // guarded by m_mutex
    std::int32_t m_charIndex = 0; // guarded by m_mutex
    QString m_string; // guarded by m_mutex; also reached as `value`
    QString m_tokenType; // guarded by m_mutex
    std::int32_t m_tokenClass = 0; // guarded by m_mutex
};

// A new token with the text at (line, character), as a script value.
platform::Variant NewTokenValue(const QString& text, int line, int character);
