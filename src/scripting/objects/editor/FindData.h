#pragma once

#include "platform/automation/AutomationObject.h"
#include "text/TextPos.h"

#include <QString>
#include <cstdint>
#include <memory>

class CRegexSearch;

// The record of one text search and its outcome: what was sought and how,
// where the next search starts, whether the last one found a match and
// where, and for a regular expression the compiled expression that knows the
// sub-matches. The editor's search members make and fill it; scripts read it
// and hand it back to the editor to search on or to replace or remove the
// match. Its archive form is empty. Used by one script thread at a time; the
// editor's view reads the expression only while that thread waits for it.
class CXFindData final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXFindData;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXFindData; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { }

    CXFindData() = default;
    ~CXFindData() override;

    // Script members.
    bool GetCaseSensitive() const noexcept { return caseSensitive; }
    QString GetKey() const { return key; }
    bool GetFound() const noexcept { return found; }
    bool GetSearchDown() const noexcept { return searchDown; }
    platform::Variant GetRange() const;
    std::int32_t GetStartLineIndex() const noexcept { return next.m_line; }
    void SetStartLineIndex(std::int32_t value) noexcept { next.m_line = value; }
    std::int32_t GetStartCharIndex() const noexcept { return next.m_char; }
    void SetStartCharIndex(std::int32_t value) noexcept { next.m_char = value; }
    bool GetRegularExpression() const noexcept { return regularExpression; }
    bool GetWholeWord() const noexcept { return wholeWord; }
    platform::Variant GetSubRange(std::int32_t index) const;
    QString GetReplaceValue() const;

    // Keeps the expression (null: none) and says whether the key is one.
    void SetCompiledRegex(std::shared_ptr<CRegexSearch> expression);
    CRegexSearch* CompiledRegex() const noexcept { return m_compiled.get(); }

    QString key;
    QString replaceWith; // as given, with its escapes
    QString replaceValue; // prepared by the search (sub-matches filled in); empty when none
    CTextPos next { 0, 0 }; // where the next search starts
    bool searchDown = true;
    bool caseSensitive = true;
    bool wholeWord = false;
    bool found = false;
    bool regularExpression = false;
    CTextPos foundStart { 0, 0 };
    CTextPos foundEnd { 0, 0 };

private:
    std::shared_ptr<CRegexSearch> m_compiled;
};
