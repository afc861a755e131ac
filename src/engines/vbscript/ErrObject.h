#pragma once

#include "engines/vbscript/BuiltinMembers.h"

namespace engines::vbscript {

class ScriptException;

// The Err object: the last run-time error that On Error Resume Next caught
// (Number, Description, Source, HelpFile, HelpContext) and Raise/Clear. One per
// interpreter, on its thread.
class ErrObject : public BuiltinObject<ErrObject> {
public:
    QString TypeName() const override;
    static const BuiltinMemberTable& Members();

    void Set(const ScriptException& e);
    void Clear();

private:
    std::int32_t Number() const { return m_number; }
    void SetNumber(std::int32_t number) { m_number = number; }
    QString Description() const { return m_description; }
    void SetDescription(const QString& text) { m_description = text; }
    QString Source() const { return m_source; }
    void SetSource(const QString& text) { m_source = text; }
    QString HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString& text) { m_helpFile = text; }
    std::int32_t HelpContext() const { return m_helpContext; }
    void SetHelpContext(std::int32_t context) { m_helpContext = context; }
    // Raise number[, source[, description[, helpfile[, helpcontext]]]].
    [[noreturn]] void Raise(std::span<Value> args);

    std::int32_t m_number = 0;
    QString m_description;
    QString m_source;
    QString m_helpFile;
    std::int32_t m_helpContext = 0;
};

} // namespace engines::vbscript
