#pragma once

#include "engines/vbscript/Value.h"

#include <QString>
#include <span>
#include <typeinfo>
#include <vector>

namespace engines::vbscript {

class Interpreter;

// How a member is reached: read (possibly with arguments), assigned with Let or
// Set (the new value is the last argument), or called as a statement.
enum class InvokeKind : std::uint8_t { Get, Let, Set, Call };

// The member id of an object's default member (its value).
constexpr int DefaultMemberId = 0;
constexpr int UnknownMemberId = -1;

// Anything a script holds in an object variable: instances of script classes,
// the program's host objects, built-in objects (Err, RegExp, Matches), function
// references from GetRef. Used on the thread of the engine that holds it.
class Object : public Counted {
public:
    virtual QString TypeName() const = 0;
    // The table that MemberId answers from, so a call site may cache an id for
    // every object that shares the table.
    virtual const void* MemberTable() const { return this; }
    // Member lookup without regard to case; UnknownMemberId when there is none.
    virtual int MemberId(const QString& name) const = 0;
    // Arguments may be by-reference slots (Type::Ref) that the member may write.
    virtual void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) = 0;
    // The items of a collection for For Each; false when the object is none.
    virtual bool Enumerate(std::vector<Value>& items);
    // What Is compares: wrappers of one host object answer the host object.
    virtual const void* Identity() const { return this; }
    // The interpreter whose code this object runs (class instances, GetRef
    // functions), or null for objects that run none.
    virtual Interpreter* Owner() const { return nullptr; }
    // The interpreter an object runs through is going away: from now on the
    // object refuses its members instead of reaching into freed code.
    virtual void DetachFromInterpreter() noexcept { }
};

} // namespace engines::vbscript
