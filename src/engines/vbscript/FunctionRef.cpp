/*
 * Wraps a procedure as an object called through its default member. It registers with the
 * interpreter on creation; once detached, the pointer is null, so calls are refused and the
 * destructor skips Untrack.
 */
#include "engines/vbscript/FunctionRef.h"

#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Interpreter.h"

using namespace Qt::StringLiterals;

namespace engines::vbscript {

FunctionRef::FunctionRef(const Procedure& proc, Interpreter& interp)
    : m_proc(proc)
    , m_interp(&interp)
{
    interp.Track(this);
}

FunctionRef::~FunctionRef()
{
    if (Interpreter* interp = m_interp.load())
        interp->Untrack(this);
}

QString FunctionRef::TypeName() const
{
    return u"Object"_s;
}

int FunctionRef::MemberId(const QString&) const
{
    return UnknownMemberId;
}

void FunctionRef::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    Interpreter* interp = m_interp.load();
    if (!interp)
        Throw(ErrObjectRequired);
    // Get passes as well as Call, so reading the default member runs the procedure.
    if (memberId != DefaultMemberId || kind == InvokeKind::Let || kind == InvokeKind::Set)
        Throw(ErrNoSuchMember);
    result = interp->Call(m_proc, nullptr, args);
}

} // namespace engines::vbscript
