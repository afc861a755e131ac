#include "engines/vbscript/ClassInstance.h"

#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Interpreter.h"

namespace engines::vbscript {

ClassInstance::ClassInstance(const ClassDef& cls, Interpreter& interp)
    : m_class(cls)
    , m_interp(&interp)
    , m_fields(cls.fields.size())
{
    interp.Track(this);
}

QString ClassInstance::TypeName() const
{
    return m_class.name;
}

int ClassInstance::MemberId(const QString& name) const
{
    if (!m_interp)
        return UnknownMemberId;
    const int id = m_class.memberIds.value(name.toLower(), 0);
    if (id <= 0 || !m_class.members[static_cast<std::size_t>(id - 1)].isPublic)
        return UnknownMemberId;
    return id;
}

void ClassInstance::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    Interpreter* interp = m_interp.load();
    if (!interp)
        Throw(ErrObjectRequired);
    if (memberId == DefaultMemberId) {
        if (m_class.defaultMember <= 0)
            Throw(ErrNoSuchMember);
        memberId = m_class.defaultMember;
    }
    interp->RunClassMember(*this, memberId, kind, args, result);
}

// Class_Terminate runs with the object briefly alive again; whatever it
// raises is dropped, as the language does.
void ClassInstance::LastReleased() noexcept
{
    Interpreter* interp = m_interp.load();
    // Class_Terminate runs only on the interpreter's thread; a reference the
    // program dropped elsewhere just frees the object.
    if (interp && m_initialized && !m_terminating && m_class.terminate && !interp->IsInterrupted()
        && interp->OnOwnerThread() && interp->Depth() < 1000) {
        m_terminating = true;
        AddRef();
        try {
            interp->Call(*m_class.terminate, this, {});
        } catch (...) {
        }
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return; // the terminator stored Me somewhere; it lives on
    }
    if (Interpreter* owner = m_interp.load())
        owner->Untrack(this);
    delete this;
}

} // namespace engines::vbscript
