#pragma once

#include "engines/vbscript/Object.h"

namespace engines::vbscript {

class Interpreter;
struct Procedure;

// What GetRef returns: a global procedure as an object whose default member
// calls it. The program receives it as a callback; it refuses calls once its
// interpreter has gone.
class FunctionRef : public Object {
public:
    FunctionRef(const Procedure& proc, Interpreter& interp);
    ~FunctionRef() override;

    QString TypeName() const override;
    int MemberId(const QString& name) const override;
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override;
    void DetachFromInterpreter() noexcept override { m_interp = nullptr; }
    Interpreter* Owner() const override { return m_interp.load(); }

private:
    const Procedure& m_proc;
    std::atomic<Interpreter*> m_interp;
};

} // namespace engines::vbscript
