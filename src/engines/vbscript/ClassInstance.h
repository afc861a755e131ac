#pragma once

#include "engines/vbscript/Ast.h"
#include "engines/vbscript/Object.h"

#include <vector>

namespace engines::vbscript {

class Interpreter;

// An object of a script Class: its fields and a link to the class. Members
// run through the interpreter that created it; Class_Terminate runs when the
// last reference goes. Used on the interpreter's thread; the interpreter must
// outlive its instances (Interpreter::Shutdown drops them all first).
class ClassInstance : public Object {
public:
    ClassInstance(const ClassDef& cls, Interpreter& interp);

    QString TypeName() const override;
    const void* MemberTable() const override { return &m_class; }
    int MemberId(const QString& name) const override;
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override;

    const ClassDef& Class() const noexcept { return m_class; }
    Value& Field(int index) { return m_fields[static_cast<std::size_t>(index)]; }
    // Called by the interpreter once Class_Initialize has run.
    void MarkInitialized() noexcept { m_initialized = true; }
    void DetachFromInterpreter() noexcept override { m_interp = nullptr; }
    Interpreter* Owner() const override { return m_interp.load(); }

protected:
    void LastReleased() noexcept override;

private:
    const ClassDef& m_class;
    std::atomic<Interpreter*> m_interp;
    std::vector<Value> m_fields;
    bool m_initialized = false;
    bool m_terminating = false;
};

} // namespace engines::vbscript
