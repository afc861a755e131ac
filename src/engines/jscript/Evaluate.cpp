/*
 * Evaluates JScript expressions by walking their tree. EvaluateNode picks a handler by node kind,
 * and the handlers evaluate their operands in turn with the Frame of the running function, which
 * holds its locals, its scope chain and the node an error is reported at. Names are read and
 * written according to the binding stored in their node, and nodes also cache where a global or a
 * named member was last found. Short paths for numbers, array elements and growing text come first
 * and fall back to the general conversions and property look-ups.
 */
#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Interpreter.h"
#include "engines/jscript/NumberConversion.h"
#include "engines/jscript/NumberFormat.h"
#include "engines/jscript/Realm.h"
#include "engines/jscript/RegExpBuiltins.h"

#include <boost/container/small_vector.hpp>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

using ArgumentValues = boost::container::small_vector<Value, 6>;

// Built on first use and kept, so comparing a key with it makes no new string.
const PropertyKey& LengthKey()
{
    static const PropertyKey key(u"length"_s);
    return key;
}

const PropertyKey& PrototypeKey()
{
    static const PropertyKey key(u"prototype"_s);
    return key;
}

double Remainder(double a, double b)
{
    // Integers take the quick way unless the result would be -0. In that
    // range a conversion tells an integer (std::trunc is a library call on
    // the processors the program is built for).
    if (a >= 0 && b > 0 && a <= 2147483647.0 && b <= 2147483647.0) {
        // The range test above has to come first: converting a double that does not fit an int32
        // is undefined in C++, and NaN fails the test as well. The test b > 0 also keeps a zero
        // divisor out of the integer %, so 5 % 0 reaches fmod and gives NaN.
        const auto x = static_cast<std::int32_t>(a);
        const auto y = static_cast<std::int32_t>(b);
        // A fraction is lost in the conversion and shows up here: 7 and 3 come back unchanged and
        // give 1, while 5.5 comes back as 5, so 5.5 % 2 goes to fmod and gives 1.5.
        if (static_cast<double>(x) == a && static_cast<double>(y) == b)
            return static_cast<double>(x % y);
    }
    return std::fmod(a, b);
}

} // namespace

// The casts are unchecked: a node's kind has to agree with its class, or the wrong fields are
// read. A kind without a case evaluates to undefined.
Value Interpreter::EvaluateNode(const Expr* expression, Frame& frame)
{
    switch (expression->kind) {
    case NodeKind::Number:
        return Value::Number(static_cast<const NumberNode*>(expression)->value);
    case NodeKind::String:
        return Value::String(*static_cast<const StringNode*>(expression)->value);
    case NodeKind::RegExp:
        return EvaluateRegExp(*static_cast<const RegExpNode*>(expression));
    case NodeKind::Identifier:
        return Read(*static_cast<const IdentifierNode*>(expression), frame);
    case NodeKind::This:
        return frame.thisValue;
    case NodeKind::Null:
        return Value::Null();
    case NodeKind::True:
        return Value::Boolean(true);
    case NodeKind::False:
        return Value::Boolean(false);
    case NodeKind::ArrayLiteral:
        return EvaluateArray(*static_cast<const ArrayLiteralNode*>(expression), frame);
    case NodeKind::ObjectLiteral:
        return EvaluateObject(*static_cast<const ObjectLiteralNode*>(expression), frame);
    case NodeKind::FunctionExpression:
        return MakeFunction(*static_cast<const FunctionNode*>(expression)->code, frame);
    case NodeKind::Member: {
        const auto& node = *static_cast<const MemberNode*>(expression);
        const Value base = Evaluate(node.object, frame);
        // The object is tested here, where the node is at hand, so that the error carries the
        // position of this member; GetMember would raise it without setting one.
        if (base.IsNullish())
            RaiseAt(frame, node, JsError::ObjectExpected);
        return GetNamed(base, node);
    }
    case NodeKind::Index: {
        const auto& node = *static_cast<const IndexNode*>(expression);
        const Value base = Evaluate(node.object, frame);
        // Both parts run before the base is tested, so in null[f()] the function f is called and
        // only then is the error raised.
        const Value index = Evaluate(node.index, frame);
        if (base.IsObject() && index.IsNumber()) {
            // A number that is an index needs no key text. An array is asked for its element
            // directly; when GetIndex finds none, the ordinary Get runs with the same index.
            if (const std::optional<std::uint32_t> i = PropertyKey::IndexOf(index.AsNumber())) {
                if (base.AsObject()->Class() == ObjectClass::Array) {
                    Value element;
                    if (static_cast<ArrayObject*>(base.AsObject())->GetIndex(m_realm, *i, element))
                        return element;
                }
                return base.AsObject()->Get(m_realm, PropertyKey::FromIndex(*i));
            }
        }
        if (base.IsNullish())
            RaiseAt(frame, node, JsError::ObjectExpected);
        // The key is converted only after the null test, so the conversion of an object used as a
        // key does not run for a base that raises an error.
        return GetMember(base, KeyOf(index));
    }
    case NodeKind::Call:
        return EvaluateCall(*static_cast<const CallNode*>(expression), frame);
    case NodeKind::New:
        return EvaluateNew(*static_cast<const CallNode*>(expression), frame);
    case NodeKind::Unary:
        return EvaluateUnary(*static_cast<const UnaryNode*>(expression), frame);
    case NodeKind::Update:
        return EvaluateUpdate(*static_cast<const UnaryNode*>(expression), frame);
    case NodeKind::Binary:
        return EvaluateBinary(*static_cast<const BinaryNode*>(expression), frame);
    case NodeKind::Logical:
        return EvaluateLogical(*static_cast<const BinaryNode*>(expression), frame);
    case NodeKind::Conditional: {
        const auto& node = *static_cast<const ConditionalNode*>(expression);
        // Only the chosen branch is evaluated.
        return Test(node.test, frame) ? Evaluate(node.then, frame) : Evaluate(node.otherwise, frame);
    }
    case NodeKind::Assign:
        return EvaluateAssign(*static_cast<const AssignNode*>(expression), frame);
    case NodeKind::Comma: {
        const auto& node = *static_cast<const BinaryNode*>(expression);
        // The left side runs for its effects and its value is dropped.
        Evaluate(node.left, frame);
        return Evaluate(node.right, frame);
    }
    default:
        return {};
    }
}

// ---- Identifiers.

Interpreter::Place Interpreter::Locate(const IdentifierNode& node, Frame& frame)
{
    // Searches from the innermost scope outwards and stops at the first match. A match in a `with`
    // object gives the object, to be read or written by name; a match in another scope gives the
    // variable's slot. A result with neither set means that no scope has the name, and the callers
    // then go on to the global object.
    Place place;
    for (Scope* s = frame.scope; s; s = s->Parent()) {
        if (s->ScopeKind() == Scope::Kind::With) {
            JsObject* object = static_cast<WithScope*>(s)->Object();
            // This is the same test the `in` operator makes. It is repeated on each look-up,
            // because script may add properties to the object or delete them between two uses of
            // the same name.
            if (object->HasProperty(m_realm, *node.name)) {
                place.object = object;
                place.found = true;
                return place;
            }
        } else if (Value* slot = s->Find(m_realm, *node.name)) {
            place.slot = slot;
            place.found = true;
            return place;
        }
    }
    return place;
}

// Finds the property of the global object for a name, or null. While the map's version equals the
// one stored in the node, the stored index still belongs to this name and no search is needed. The
// entry there may have died in the meantime, which counts as absent.
inline PropertyMap::Entry* Interpreter::GlobalEntry(const IdentifierNode& node)
{
    PropertyMap& map = m_realm.Global()->Properties();
    if (node.cachedVersion == map.Version()) [[likely]] {
        PropertyMap::Entry& entry = map.At(node.cachedIndex);
        return entry.live ? &entry : nullptr;
    }
    return FindGlobalEntry(node);
}

// Searches by name and stores version and index in the node for the next time. A miss is not
// stored, so a name that is absent is searched for again at each use.
PropertyMap::Entry* Interpreter::FindGlobalEntry(const IdentifierNode& node)
{
    PropertyMap& map = m_realm.Global()->Properties();
    PropertyMap::Entry* entry = map.Find(node.name->View(), node.name->Hash());
    if (entry) {
        node.cachedVersion = map.Version();
        node.cachedIndex = map.IndexOf(*entry);
    }
    return entry;
}

// Local and Scoped names were resolved to a slot beforehand and cannot fail here. Dynamic names
// that no scope holds, and globals without a plain value, leave the switch and take the full
// look-up below it.
Value Interpreter::Read(const IdentifierNode& node, Frame& frame)
{
    const Binding& b = node.binding;
    switch (b.kind) {
    case Binding::Kind::Local:
        return frame.locals[b.slot];
    case Binding::Kind::Scoped: {
        Scope* s = frame.scope;
        // The binding counts scopes from the current one: with hops 2 and slot 3 the loop climbs
        // to the parent's parent and reads its slot 3, and with hops 0 it stays where it is. The
        // cast below holds only if the scope reached is a function's, so the chain at run time
        // must match the one the binding was made for.
        for (std::uint16_t i = 0; i < b.hops; ++i)
            s = s->Parent();
        return static_cast<FunctionScope*>(s)->Slots()[b.slot];
    }
    case Binding::Kind::Dynamic: {
        const Place place = Locate(node, frame);
        if (place.slot)
            return *place.slot;
        if (place.object)
            return place.object->Get(m_realm, *node.name);
        break;
    }
    case Binding::Kind::Global:
        // An accessor's entry holds no plain value to hand out, so it is left to ReadGlobal.
        if (const PropertyMap::Entry* entry = GlobalEntry(node); entry && !(entry->flags & Accessor))
            return entry->value;
        break;
    }
    Value value;
    // A name found nowhere is an error when read. EvaluateTypeOf and GlobalCallee call ReadGlobal
    // themselves because they answer this case differently.
    if (!m_realm.ReadGlobal(*node.name, value))
        RaiseAt(frame, node, JsError::UndefinedIdentifier, node.name->Name().ToQString());
    return value;
}

// Takes the same routes as Read, with one difference at the end: a name found nowhere raises no
// error here but is handed to WriteGlobal.
void Interpreter::Write(const IdentifierNode& node, Frame& frame, Value value)
{
    const Binding& b = node.binding;
    switch (b.kind) {
    case Binding::Kind::Local:
        frame.locals[b.slot] = std::move(value);
        return;
    case Binding::Kind::Scoped: {
        Scope* s = frame.scope;
        for (std::uint16_t i = 0; i < b.hops; ++i)
            s = s->Parent();
        static_cast<FunctionScope*>(s)->Slots()[b.slot] = std::move(value);
        return;
    }
    case Binding::Kind::Dynamic: {
        const Place place = Locate(node, frame);
        if (place.slot) {
            *place.slot = std::move(value);
            return;
        }
        if (place.object) {
            place.object->Put(m_realm, *node.name, std::move(value));
            return;
        }
        break;
    }
    case Binding::Kind::Global:
        // A read-only entry must not be overwritten in place, so the direct store excludes it as
        // well as accessors.
        if (PropertyMap::Entry* entry = GlobalEntry(node); entry && !(entry->flags & (Accessor | ReadOnly))) {
            entry->value = std::move(value);
            return;
        }
        break;
    }
    // The value has been moved from only on paths that returned, so it is still whole here.
    m_realm.WriteGlobal(*node.name, std::move(value));
}

// ---- Members.

PropertyKey Interpreter::KeyOf(const Value& index)
{
    // Converting an object can run script, so the moment a caller chooses for this call is part of
    // the order of evaluation.
    return ToPropertyKey(m_realm, index);
}

// Reads a member of any value. A primitive has no properties of its own apart from a string's
// length, so the search starts at the prototype for its type. Null and undefined raise an error
// without setting a position, which is why callers that know the node test for them first.
Value Interpreter::GetMember(const Value& base, const PropertyKey& key)
{
    switch (base.kind()) {
    case Kind::Object:
        return base.AsObject()->Get(m_realm, key);
    case Kind::String:
        // JScript strings have a length but no characters by index.
        if (!key.IsIndex() && key.Hash() == LengthKey().Hash() && key.View() == LengthKey().View())
            return Value::Number(static_cast<double>(base.TextSize()));
        return m_realm.Builtins().stringPrototype->Get(m_realm, key);
    case Kind::Number:
        return m_realm.Builtins().numberPrototype->Get(m_realm, key);
    case Kind::Boolean:
        return m_realm.Builtins().booleanPrototype->Get(m_realm, key);
    default:
        m_realm.Throw(JsError::ObjectExpected);
    }
}

// The object at which the search for a named member begins. Null and undefined give nullptr, which
// sends GetNamed to GetMember, where the error is raised.
JsObject* Interpreter::ReadStart(const Value& base) const noexcept
{
    switch (base.kind()) {
    case Kind::Object:
        return base.AsObject();
    case Kind::String:
        return m_realm.Builtins().stringPrototype.get();
    case Kind::Number:
        return m_realm.Builtins().numberPrototype.get();
    case Kind::Boolean:
        return m_realm.Builtins().booleanPrototype.get();
    default:
        return nullptr;
    }
}

// Reads o.name through a guess kept in the node: cachedDepth 0 means the property was found on the
// start object itself, 1 on its prototype, and cachedIndex is its place in that map. For a method
// f on the prototype, the first read searches fully and stores depth 1; the next one goes straight
// to that place.
Value Interpreter::GetNamed(const Value& base, const MemberNode& node)
{
    const PropertyKey& key = *node.name;
    JsObject* start = node.entryName ? ReadStart(base) : nullptr;
    // A host object is read through its own Get, never straight from its property map. The same
    // holds for a host object met as the prototype.
    if (!start || start->Class() == ObjectClass::Host)
        return GetMember(base, key);
    const QStringView name = key.View();
    const std::uint32_t hash = key.Hash();
    // Another object, a property added, removed or moved: the guess fails
    // the check and the full look-up runs.
    JsObject* holder = start;
    // A property on the prototype counts only while the object has none of that name itself. If
    // script later sets o.f, Find succeeds, holder becomes null, and the full look-up returns the
    // new f and stores depth 0.
    if (node.cachedDepth == 1)
        holder = start->Properties().Find(name, hash) ? nullptr : start->Prototype();
    if (holder && holder->Class() != ObjectClass::Host) {
        // NamedAt is given the name and hash along with the index, since the object may be a
        // different one from last time, with another property in that place.
        const PropertyMap::Entry* entry = holder->Properties().NamedAt(node.cachedIndex, name, hash);
        if (entry && !(entry->flags & Accessor))
            return entry->value;
    }
    // The full read comes before the guess is renewed, because an accessor may run script that
    // changes the maps; the places are then taken from the maps as they are afterwards. A property
    // further up than the first prototype is not stored, so it takes this path each time.
    Value value = GetMember(base, key);
    if (const PropertyMap::Entry* own = start->Properties().Find(name, hash)) {
        node.cachedDepth = 0;
        node.cachedIndex = start->Properties().IndexOf(*own);
    } else if (JsObject* prototype = start->Prototype();
               prototype && prototype->Class() != ObjectClass::Host) {
        if (const PropertyMap::Entry* inherited = prototype->Properties().Find(name, hash)) {
            node.cachedDepth = 1;
            node.cachedIndex = prototype->Properties().IndexOf(*inherited);
        }
    }
    return value;
}

// Raises its error without setting a position, so a caller that wants the error placed at a node
// tests for null beforehand, as EvaluateAssign does. The key must already be converted.
void Interpreter::PutMember(const Value& base, const PropertyKey& key, Value value)
{
    if (base.IsObject()) {
        base.AsObject()->Put(m_realm, key, std::move(value));
        return;
    }
    if (base.IsNullish())
        m_realm.Throw(JsError::ObjectExpected);
    // A primitive's wrapper would take the value and be dropped at once.
}

// Works out the parts of a target once, so that reading and then writing it does not repeat their
// effects: a[i++] += 1 moves i by one. `value` is the right side of an assignment, if there is
// one; it is evaluated here only when the target turns out not to be assignable.
Interpreter::Reference Interpreter::ReferenceOf(const Expr* target, Frame& frame, const Expr* value)
{
    Reference r;
    switch (target->kind) {
    case NodeKind::Identifier:
        // A name is kept unresolved. ReadReference and WriteReference each look it up again, while
        // the base and key of a member stay fixed.
        r.identifier = static_cast<const IdentifierNode*>(target);
        return r;
    case NodeKind::Member: {
        const auto& node = *static_cast<const MemberNode*>(target);
        r.base = Evaluate(node.object, frame);
        r.key = *node.name;
        break;
    }
    case NodeKind::Index: {
        const auto& node = *static_cast<const IndexNode*>(target);
        r.base = Evaluate(node.object, frame);
        const Value index = Evaluate(node.index, frame);
        // Tested before KeyOf, so a key's conversion does not run for a null base. A Member target
        // has no key to convert and is tested after the switch.
        if (r.base.IsNullish())
            RaiseAt(frame, node, JsError::ObjectExpected);
        r.key = KeyOf(index);
        break;
    }
    default: {
        const JsError error
            = target->kind == NodeKind::This ? JsError::CannotAssignToThis : JsError::IllegalAssignment;
        // The parts still run before the error: f() = g() calls f, then g, and then raises
        // IllegalAssignment.
        Evaluate(target, frame);
        if (value)
            Evaluate(value, frame);
        RaiseAt(frame, *target, error);
    }
    }
    if (r.base.IsNullish())
        RaiseAt(frame, *target, JsError::ObjectExpected);
    return r;
}

Value Interpreter::ReadReference(const Reference& reference, Frame& frame)
{
    if (reference.identifier)
        return Read(*reference.identifier, frame);
    // An identifier has been dealt with above, so base and key are set, and ReferenceOf has
    // already refused a null base.
    return GetMember(reference.base, reference.key);
}

void Interpreter::WriteReference(const Reference& reference, Frame& frame, Value value)
{
    if (reference.identifier)
        Write(*reference.identifier, frame, std::move(value));
    else
        PutMember(reference.base, reference.key, std::move(value));
}

// ---- Operators.

namespace {

// Appends to a string value: in its buffer's spare room when it ends there,
// else into a copy with room to grow.
void AppendText(Value& text, QStringView tail)
{
    // A failed attempt must leave the text as it was, since the copy is built from it.
    if (!text.AppendInPlace(tail))
        text = Value::String(Text::Concat(text.Borrow(), tail));
}

// AppendText for a value about to be stored in `variable`, a local of the
// running function (Value::AppendInPlaceBeside); null for any other target.
void AppendText(Value& text, QStringView tail, const Value* variable)
{
    if (!variable)
        AppendText(text, tail);
    else if (!text.AppendInPlaceBeside(tail, *variable))
        text = Value::String(Text::Concat(text.Borrow(), tail));
}

// Computes the operators that Combine does not handle itself, and those of compound assignments.
// Add stands apart because it may join text; the others turn both operands into numbers first.
Value Arithmetic(Realm& realm, Op op, const Value& a, const Value& b)
{
    if (op == Op::Add)
        return Add(realm, a, b);
    switch (op) {
    case Op::Sub:
        return Value::Number(ToNumber(realm, a) - ToNumber(realm, b));
    case Op::Mul:
        return Value::Number(ToNumber(realm, a) * ToNumber(realm, b));
    case Op::Div:
        return Value::Number(ToNumber(realm, a) / ToNumber(realm, b));
    case Op::Mod:
        return Value::Number(Remainder(ToNumber(realm, a), ToNumber(realm, b)));
    case Op::ShiftLeft:
        // Only the low five bits of the count matter, so 1 << 33 equals 1 << 1, which is 2. The
        // shift is done unsigned so that a bit may move into the sign: 1 << 31 becomes -2147483648
        // on the way back to int32.
        return Value::Number(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(ToInt32(realm, a)) << (ToUint32(realm, b) & 31)));
    case Op::ShiftRight:
        return Value::Number(ToInt32(realm, a) >> (ToUint32(realm, b) & 31));
    case Op::UnsignedShiftRight:
        // The left operand is taken as unsigned, so zeros come in from the top: -1 >>> 28 is 15,
        // while -1 >> 28 stays -1.
        return Value::Number(ToUint32(realm, a) >> (ToUint32(realm, b) & 31));
    case Op::BitAnd:
        return Value::Number(ToInt32(realm, a) & ToInt32(realm, b));
    case Op::BitOr:
        return Value::Number(ToInt32(realm, a) | ToInt32(realm, b));
    case Op::BitXor:
        return Value::Number(ToInt32(realm, a) ^ ToInt32(realm, b));
    default:
        return {};
    }
}

// Walks the prototype chain of the value and compares by identity with the constructor's
// `prototype` object. The walk begins at the value's prototype, so an object is not an instance
// merely by being that `prototype` object itself.
bool InstanceOf(Realm& realm, const Value& value, const Value& constructor)
{
    // The right side is tested before the left, so 1 instanceof 2 is an error rather than false.
    if (!constructor.IsObject() || !constructor.AsObject()->IsCallable())
        realm.Throw(JsError::FunctionExpected);
    if (!value.IsObject())
        return false;
    const Value prototype = constructor.AsObject()->Get(realm, PrototypeKey());
    // Reached only for an object on the left; for a primitive the answer is false whatever
    // `prototype` holds.
    if (!prototype.IsObject())
        realm.Throw(JsError::InvalidPrototype);
    for (JsObject* o = value.AsObject()->Prototype(); o; o = o->Prototype())
        if (o == prototype.AsObject())
            return true;
    return false;
}

// Operators whose result for two numbers NumberResult gives: arithmetic
// and comparison but for the bitwise ones.
bool HasNumberResult(Op op) noexcept
{
    // The ranges rest on the order of the members of Op. Mul to Sub must hold just the five
    // operators NumberResult computes; another one placed among them would fall through to
    // CompareNumbers and be answered as if it were !=.
    return (op >= Op::Mul && op <= Op::Sub) || (op >= Op::Less && op <= Op::GreaterEqual)
        || (op >= Op::Equal && op <= Op::StrictNotEqual);
}

bool IsNumberComparison(Op op) noexcept
{
    return (op >= Op::Less && op <= Op::GreaterEqual) || (op >= Op::Equal && op <= Op::StrictNotEqual);
}

// A comparison of two numbers (IsNumberComparison), without the general path.
inline bool CompareNumbers(Op op, double x, double y) noexcept
{
    // NaN needs no case of its own: the C++ comparisons give false for it, and != gives true, as
    // the language asks.
    switch (op) {
    case Op::Less:
        return x < y;
    case Op::Greater:
        return x > y;
    case Op::LessEqual:
        return x <= y;
    case Op::GreaterEqual:
        return x >= y;
    case Op::Equal:
    case Op::StrictEqual:
        return x == y;
    default: // NotEqual, StrictNotEqual
        return x != y;
    }
}

// An operator of HasNumberResult applied to two numbers.
inline Value NumberResult(Op op, double x, double y) noexcept
{
    switch (op) {
    case Op::Add:
        return Value::Number(x + y);
    case Op::Sub:
        return Value::Number(x - y);
    case Op::Mul:
        return Value::Number(x * y);
    case Op::Div:
        return Value::Number(x / y);
    case Op::Mod:
        return Value::Number(Remainder(x, y));
    default:
        return Value::Boolean(CompareNumbers(op, x, y));
    }
}

// The number of an operand that is a number literal or a local variable
// holding a number, read without making a value for it (reading either
// has no effects, so the order operands are read in does not matter).
inline bool PlainNumber(const Expr* operand, const Frame& frame, double& number) noexcept
{
    // `number` is set only when the result is true.
    if (operand->kind == NodeKind::Number) {
        number = static_cast<const NumberNode*>(operand)->value;
        return true;
    }
    if (operand->kind != NodeKind::Identifier)
        return false;
    const Binding& b = static_cast<const IdentifierNode*>(operand)->binding;
    // The kind of value in the slot is tested on each call, because a variable may hold a number
    // now and text later.
    if (b.kind != Binding::Kind::Local || !frame.locals[b.slot].IsNumber())
        return false;
    number = frame.locals[b.slot].AsNumber();
    return true;
}

} // namespace

Value Interpreter::EvaluateBinary(const BinaryNode& node, Frame& frame)
{
    double x = 0;
    double y = 0;
    const bool numeric = HasNumberResult(node.op);
    // If the left operand is plain and the right is not, as in i + f(), the number read into x is
    // dropped and the left side is evaluated again below. Reading it twice has no effects.
    if (numeric && PlainNumber(node.left, frame, x) && PlainNumber(node.right, frame, y))
        return NumberResult(node.op, x, y);
    // Two separate statements fix the order, left before right; as arguments of one call C++ would
    // leave it open.
    const Value a = Evaluate(node.left, frame);
    const Value b = Evaluate(node.right, frame);
    if (numeric && a.IsNumber() && b.IsNumber())
        return NumberResult(node.op, a.AsNumber(), b.AsNumber());
    return Combine(node.op, a, b);
}

// The general path for two evaluated operands of any type. EvaluateBinary and Test come here when
// their short paths for numbers do not apply.
Value Interpreter::Combine(Op op, const Value& a, const Value& b)
{
    switch (op) {
    case Op::Less:
        return Value::Boolean(Compare(m_realm, a, b) == Ordering::Less);
    case Op::Greater:
        return Value::Boolean(Compare(m_realm, b, a) == Ordering::Less);
    case Op::LessEqual:
        // a <= b is worked out as "b is not less than a": 3 <= 3 compares 3 with 3, gets NotLess
        // and is true, while 4 <= 3 compares 3 with 4, gets Less and is false. Asking for NotLess
        // itself, and not for anything but Less, keeps any other outcome of Compare false.
        return Value::Boolean(Compare(m_realm, b, a) == Ordering::NotLess);
    case Op::GreaterEqual:
        return Value::Boolean(Compare(m_realm, a, b) == Ordering::NotLess);
    case Op::Equal:
        return Value::Boolean(LooseEquals(m_realm, a, b));
    case Op::NotEqual:
        return Value::Boolean(!LooseEquals(m_realm, a, b));
    case Op::StrictEqual:
        return Value::Boolean(StrictEquals(a, b));
    case Op::StrictNotEqual:
        return Value::Boolean(!StrictEquals(a, b));
    case Op::InstanceOf:
        return Value::Boolean(InstanceOf(m_realm, a, b));
    case Op::In:
        // Tested before KeyOf, so the left side is not converted when the right side is no object.
        if (!b.IsObject())
            m_realm.Throw(JsError::ObjectExpected);
        return Value::Boolean(b.AsObject()->HasProperty(m_realm, KeyOf(a)));
    default:
        return Arithmetic(m_realm, op, a, b);
    }
}

// Evaluates a condition to a C++ bool. A comparison of two numbers is answered without making a
// Value for the result; any other binary operator is combined as usual and then converted, so a
// condition 1 - 1 gives 0 and counts as false.
bool Interpreter::Test(const Expr* condition, Frame& frame)
{
    if (condition->kind == NodeKind::Binary) {
        const auto& node = *static_cast<const BinaryNode*>(condition);
        const bool comparison = IsNumberComparison(node.op);
        double x = 0;
        double y = 0;
        if (comparison && PlainNumber(node.left, frame, x) && PlainNumber(node.right, frame, y))
            return CompareNumbers(node.op, x, y);
        const Value a = Evaluate(node.left, frame);
        const Value b = Evaluate(node.right, frame);
        if (comparison && a.IsNumber() && b.IsNumber())
            return CompareNumbers(node.op, a.AsNumber(), b.AsNumber());
        return ToBoolean(Combine(node.op, a, b));
    }
    return ToBoolean(Evaluate(condition, frame));
}

Value Interpreter::EvaluateLogical(const BinaryNode& node, Frame& frame)
{
    Value left = Evaluate(node.left, frame);
    // One test serves both operators: || stops at a left side that is true, && at one that is
    // false. The result is the operand itself and not a boolean: 0 || "x" gives "x", and 0 && f()
    // gives 0 without calling f.
    if (ToBoolean(left) == (node.op == Op::Or))
        return left;
    return Evaluate(node.right, frame);
}

Value Interpreter::EvaluateUnary(const UnaryNode& node, Frame& frame)
{
    switch (node.op) {
    // Delete and TypeOf get their operand unevaluated. The first needs the place and not the
    // value, and the second must not fail on an unknown name.
    case Op::Delete:
        return EvaluateDelete(node.operand, frame);
    case Op::TypeOf:
        return EvaluateTypeOf(node.operand, frame);
    case Op::Void:
        Evaluate(node.operand, frame);
        return {};
    case Op::Plus:
        return Value::Number(ToNumber(m_realm, Evaluate(node.operand, frame)));
    case Op::Minus:
        // Negating the double turns 0 into -0, which subtracting from 0 would not do.
        return Value::Number(-ToNumber(m_realm, Evaluate(node.operand, frame)));
    case Op::BitNot:
        return Value::Number(~ToInt32(m_realm, Evaluate(node.operand, frame)));
    case Op::Not:
        return Value::Boolean(!ToBoolean(Evaluate(node.operand, frame)));
    default:
        return {};
    }
}

Value Interpreter::EvaluateDelete(const Expr* operand, Frame& frame)
{
    switch (operand->kind) {
    case NodeKind::Identifier: {
        const auto& node = *static_cast<const IdentifierNode*>(operand);
        // Variables in slots cannot be removed, so the answer is false and nothing changes.
        if (node.binding.kind == Binding::Kind::Local || node.binding.kind == Binding::Kind::Scoped)
            return Value::Boolean(false);
        if (node.binding.kind == Binding::Kind::Dynamic) {
            const Place place = Locate(node, frame);
            // A name that a `with` object supplies is deleted from that object. One found in a
            // slot stays, and one found in neither falls through to the global object.
            if (place.object)
                return Value::Boolean(place.object->Delete(m_realm, *node.name));
            if (place.slot)
                return Value::Boolean(false);
        }
        return Value::Boolean(m_realm.Global()->Delete(m_realm, *node.name));
    }
    case NodeKind::Member:
    case NodeKind::Index: {
        const Reference r = ReferenceOf(operand, frame);
        // A primitive base has nothing to delete, which counts as success. A null base has already
        // raised an error in ReferenceOf.
        if (!r.base.IsObject())
            return Value::Boolean(true);
        return Value::Boolean(r.base.AsObject()->Delete(m_realm, r.key));
    }
    default:
        // Only a member or a variable can be deleted.
        Evaluate(operand, frame);
        RaiseAt(frame, *operand, JsError::MemberExpected);
    }
}

// Gives "undefined" for a name that exists nowhere, where Read would raise an error. Local and
// Scoped names always have a slot, so they take the ordinary way at the end, like any other
// expression.
Value Interpreter::EvaluateTypeOf(const Expr* operand, Frame& frame)
{
    if (operand->kind == NodeKind::Identifier) {
        const auto& node = *static_cast<const IdentifierNode*>(operand);
        if (node.binding.kind == Binding::Kind::Global || node.binding.kind == Binding::Kind::Dynamic) {
            // Read is called only once Locate has found the name, so it cannot fail for want of
            // it; otherwise the global object is asked just below.
            if (node.binding.kind == Binding::Kind::Dynamic && Locate(node, frame).found)
                return Value::String(TypeOf(Read(node, frame)));
            Value value;
            if (!m_realm.ReadGlobal(*node.name, value))
                return Value::String(u"undefined"_s);
            return Value::String(TypeOf(value));
        }
    }
    return Value::String(TypeOf(Evaluate(operand, frame)));
}

// The old value is converted to a number before anything else, and the postfix forms return that
// number, not what was stored: with s holding "5", s++ leaves 6 in s and returns the number 5.
Value Interpreter::EvaluateUpdate(const UnaryNode& node, Frame& frame)
{
    const double step = node.op == Op::PreIncrement || node.op == Op::PostIncrement ? 1 : -1;
    const bool prefix = node.op == Op::PreIncrement || node.op == Op::PreDecrement;
    if (node.operand->kind == NodeKind::Identifier) {
        const auto& id = *static_cast<const IdentifierNode*>(node.operand);
        if (id.binding.kind == Binding::Kind::Local) {
            Value& slot = frame.locals[id.binding.slot];
            const double old = slot.IsNumber() ? slot.AsNumber() : ToNumber(m_realm, slot);
            slot = Value::Number(old + step);
            return Value::Number(prefix ? old + step : old);
        }
    }
    // The target's parts are worked out once and used for both the read and the write, so a[f()]++
    // calls f once.
    const Reference reference = ReferenceOf(node.operand, frame);
    const double old = ToNumber(m_realm, ReadReference(reference, frame));
    WriteReference(reference, frame, Value::Number(old + step));
    return Value::Number(prefix ? old + step : old);
}

// `discard` says that the caller does not use the result. For a variable the value can then be
// moved instead of copied, which leaves its text with one holder fewer, so that a later append can
// grow the buffer in place. Assignments to members and elements return their value either way.
Value Interpreter::EvaluateAssign(const AssignNode& node, Frame& frame, bool discard)
{
    if (node.op == Op::Assign) {
        switch (node.target->kind) {
        case NodeKind::Identifier: {
            Value value
                = node.addsChainToTarget ? AddChainToTarget(node, frame) : Evaluate(node.value, frame);
            if (discard) {
                Write(*static_cast<const IdentifierNode*>(node.target), frame, std::move(value));
                return {};
            }
            // Copied and not moved, because the value is also the result of the assignment, as in
            // a = b = c.
            Write(*static_cast<const IdentifierNode*>(node.target), frame, value);
            return value;
        }
        case NodeKind::Member: {
            const auto& target = *static_cast<const MemberNode*>(node.target);
            const Value base = Evaluate(target.object, frame);
            Value value = Evaluate(node.value, frame);
            // The test follows the right side, so f is still called in null.x = f(). A compound
            // assignment differs: ReferenceOf raises the error before the right side runs.
            if (base.IsNullish())
                RaiseAt(frame, target, JsError::ObjectExpected);
            PutMember(base, *target.name, value);
            return value;
        }
        case NodeKind::Index: {
            const auto& target = *static_cast<const IndexNode*>(node.target);
            const Value base = Evaluate(target.object, frame);
            const Value index = Evaluate(target.index, frame);
            // An object key becomes its text before the value is worked out.
            const std::optional<PropertyKey> objectKey
                = index.IsObject() ? std::optional<PropertyKey>(KeyOf(index)) : std::nullopt;
            Value value = Evaluate(node.value, frame);
            // Tested after the right side has run. An index that is a number was left unconverted
            // above, so an array element is stored without a key being made.
            if (base.IsObject() && index.IsNumber() && base.AsObject()->Class() == ObjectClass::Array) {
                if (const std::optional<std::uint32_t> i = PropertyKey::IndexOf(index.AsNumber())) {
                    static_cast<ArrayObject*>(base.AsObject())->SetIndex(*i, value);
                    return value;
                }
            }
            if (base.IsNullish())
                RaiseAt(frame, target, JsError::ObjectExpected);
            // An index that was an object has its key already and must not be converted a second
            // time; any other kind is converted now.
            PutMember(base, objectKey ? *objectKey : KeyOf(index), value);
            return value;
        }
        default:
            ReferenceOf(node.target, frame, node.value); // raises the error for the target
            return {};
        }
    }
    if (node.target->kind == NodeKind::Identifier) {
        const auto& id = *static_cast<const IdentifierNode*>(node.target);
        if (id.binding.kind == Binding::Kind::Local) {
            const std::uint32_t index = id.binding.slot;
            // A variable that is neither a parameter (which the arguments
            // object reaches) nor `arguments`, with no eval view yet.
            if (node.op == Op::Add && node.valueKeepsTarget && !frame.view
                && index >= frame.code->params.size()
                && static_cast<std::int32_t>(index) != frame.code->argumentsSlot
                && frame.locals[index].IsString())
                return AppendToLocal(node, frame, index, discard);
            // The old value is read before the right side runs, as always.
            const Value old = frame.locals[id.binding.slot];
            // With x holding 1, x += (x = 5) reads old as 1, then stores 5 and gets the operand 5,
            // and finally stores 6. Reading x only after the right side would give 10.
            const Value operand = Evaluate(node.value, frame);
            Value& slot = frame.locals[id.binding.slot];
            // s += t, with s still holding what it held (the copy above
            // keeps its text alive, so the same buffer means the same
            // text): t goes into the spare room of s's buffer.
            if (node.op == Op::Add && operand.IsString() && old.IsString() && slot.IsString()
                && slot.SameText(old) && slot.AppendInPlace(operand.AsView()))
                return discard ? Value() : slot;
            slot = Arithmetic(m_realm, node.op, old, operand);
            return discard ? Value() : slot;
        }
        if (id.binding.kind == Binding::Kind::Global && node.op == Op::Add)
            return AddToGlobal(node, id, frame, discard);
    }
    // The general path for members, elements, outer variables and the global operators other than
    // +=. The target is fixed and read before the right side runs, and written after it.
    const Reference reference = ReferenceOf(node.target, frame, node.value);
    const Value old = ReadReference(reference, frame);
    const Value operand = Evaluate(node.value, frame);
    Value result = Arithmetic(m_realm, node.op, old, operand);
    WriteReference(reference, frame, result);
    return result;
}

// Computes s += t for a text variable without holding a copy of the old text while t is evaluated,
// since a second holder would keep the buffer from growing in place. Instead the append is
// announced through frame.appending; if the old value has to be kept while t runs, it is found in
// pending.kept afterwards.
Value Interpreter::AppendToLocal(const AssignNode& node, Frame& frame, std::uint32_t slot, bool discard)
{
    PendingAppend pending { &frame.locals[slot], frame.appending };
    // Registers the append for as long as the object lives and then puts the outer one back, also
    // when an error unwinds the stack. Appends can nest: in s += (t += u), when both take this
    // path, the inner one ends and frame.appending points to that of s again.
    class Running {
    public:
        Running(Frame& frame, PendingAppend& pending)
            : m_frame(frame)
            , m_outer(pending.outer)
        {
            frame.appending = &pending;
        }
        ~Running() { m_frame.appending = m_outer; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Frame& m_frame;
        PendingAppend* m_outer;
    };
    Value operand;
    {
        // The inner block ends the registration before the variable is changed below.
        const Running running(frame, pending);
        operand = Evaluate(node.value, frame);
    }
    // The variable is reached through `pending`, not through frame.locals[slot] again, so a
    // pointer changed while the operand ran is followed.
    Value& variable = *pending.variable;
    if (pending.kept.IsHole() && operand.IsString()) {
        // The variable holds its buffer alone unless copied: the text grows
        // in place.
        AppendText(variable, operand.AsView());
    } else {
        // A conversion of the operand may run script (and eval): the old
        // value is held while it does.
        const Value old = pending.kept.IsHole() ? variable : pending.kept;
        // With s holding "ab" and an operand of 3 the result is "ab3". If the operand changed the
        // variable, the sum starts from the kept value, so the old text counts here as in any
        // other compound assignment.
        variable = Arithmetic(m_realm, node.op, old, operand);
    }
    return discard ? Value() : variable;
}

// The counterpart of AppendToLocal for a global. Here a copy of the old value is held while the
// right side runs, and comparing texts afterwards shows whether the variable was changed.
Value Interpreter::AddToGlobal(const AssignNode& node, const IdentifierNode& id, Frame& frame, bool discard)
{
    // The old value is read before the right side runs, as always.
    Value old = Read(id, frame);
    const Value operand = Evaluate(node.value, frame);
    // Looked up after the operand has run, since script may add or delete globals and an entry
    // found earlier could be out of date.
    PropertyMap::Entry* entry = GlobalEntry(id);
    // s still holding the text read above (the same buffer and length is the
    // same text): t goes into the spare room of s's buffer, which, once that
    // copy is let go, s may hold alone and grow in place.
    if (entry && !(entry->flags & (Accessor | ReadOnly)) && old.IsString() && operand.IsString()
        && entry->value.SameText(old)) {
        old = Value();
        AppendText(entry->value, operand.AsView());
        return discard ? Value() : entry->value;
    }
    // Reached for operands that are not both text, for an entry that cannot be written directly,
    // and when the right side changed the variable. With s holding "a", s += (s = "b") adds the
    // old "a" to "b" and stores "ab".
    Value sum = Add(m_realm, old, operand);
    Write(id, frame, sum);
    return discard ? Value() : sum;
}

// Evaluates the right side of an assignment such as s = s + a + b piece by piece, appending to one
// text instead of making a new one for each addition. The operators are not looked at, so
// addsChainToTarget may be set only when each binary node down the left side is an addition.
Value Interpreter::AddChainToTarget(const AssignNode& node, Frame& frame)
{
    // The operands after the name, innermost addition first.
    constexpr int MostOperands = 16;
    const Expr* operands[MostOperands];
    int count = 0;
    const Expr* leftmost = node.value;
    // s + a + b + c is the tree ((s + a) + b) + c. The walk goes down its left side and stores c,
    // b, a, ending with s as the leftmost; the loop below takes the operands from the end of the
    // array, so they run as a, b, c.
    for (; leftmost->kind == NodeKind::Binary; leftmost = static_cast<const BinaryNode*>(leftmost)->left) {
        // A longer chain is evaluated the ordinary way. No operand has run yet at this point, so
        // none runs twice.
        if (count == MostOperands)
            return Evaluate(node.value, frame);
        operands[count++] = static_cast<const BinaryNode*>(leftmost)->right;
    }
    const Binding& binding = static_cast<const IdentifierNode*>(node.target)->binding;
    // Only a local can be passed on as the variable that shares its buffer with the sum; for other
    // targets AppendText treats the sum as a text on its own.
    const Value* variable = binding.kind == Binding::Kind::Local ? &frame.locals[binding.slot] : nullptr;
    Value sum = Evaluate(leftmost, frame);
    while (count > 0) {
        const Expr* operand = operands[--count];
        // Until the sum is text, the pieces may be numbers and have to be added as such: with s
        // holding 1, s + 2 + "a" first gives 3 and then "3a". Once it is text it stays text.
        if (!sum.IsString()) {
            sum = Add(m_realm, sum, Evaluate(operand, frame));
            continue;
        }
        // Text plus anything is text plus the text of its primitive value.
        const Value value = Evaluate(operand, frame);
        if (value.IsString())
            AppendText(sum, value.AsView(), variable);
        else if (value.IsNumber())
            AppendText(sum, NumberToChars(value.AsNumber()).view(), variable);
        else
            AppendText(sum, ToText(m_realm, ToPrimitive(m_realm, value)).view(), variable);
    }
    return sum;
}

// ---- Calls.

void Interpreter::RaiseAt(Frame& frame, const Node& node, JsError error, const QString& argument)
{
    // Callers rely on this not returning: Read, for one, would otherwise hand out a value that was
    // never found.
    frame.at = &node;
    m_realm.Throw(error, argument);
}

// The position goes back to the enclosing expression only when the call
// returns: an error leaves it at the call.
Value Interpreter::EvaluateCall(const CallNode& node, Frame& frame)
{
    const Node* enclosing = frame.at;
    frame.at = &node;
    Value result = Call(node, frame);
    frame.at = enclosing;
    return result;
}

// Evaluates what is called and sets thisValue to the object it was taken from. A plain name or
// another expression leaves thisValue as it was, undefined. Errors here are thrown without a
// position, because EvaluateCall has already set frame.at to the call.
Value Interpreter::CalleeOf(const Expr* target, Frame& frame, Value& thisValue)
{
    switch (target->kind) {
    case NodeKind::Member: {
        // o.f(…), the usual call: the name is read where the tree keeps it.
        const auto& member = *static_cast<const MemberNode*>(target);
        thisValue = Evaluate(member.object, frame);
        if (thisValue.IsNullish())
            m_realm.Throw(JsError::ObjectExpected);
        Value callee = GetNamed(thisValue, member);
        // A member that is undefined is refused here, before the arguments are evaluated. One that
        // has a value but cannot be called is refused in Call, after them.
        if (callee.IsUndefined())
            m_realm.Throw(JsError::NoSuchMember);
        return callee;
    }
    case NodeKind::Index: {
        Reference r = ReferenceOf(target, frame);
        Value callee = GetMember(r.base, r.key);
        if (callee.IsUndefined())
            m_realm.Throw(JsError::NoSuchMember);
        // Moved only after GetMember has used the base.
        thisValue = std::move(r.base);
        return callee;
    }
    case NodeKind::Identifier: {
        const auto& id = *static_cast<const IdentifierNode*>(target);
        if (id.binding.kind == Binding::Kind::Global) {
            if (const PropertyMap::Entry* entry = GlobalEntry(id); entry && !(entry->flags & Accessor))
                return entry->value;
            return GlobalCallee(id);
        }
        if (id.binding.kind != Binding::Kind::Dynamic)
            return Read(id, frame);
        const Place place = Locate(id, frame);
        if (place.object) {
            // A function found through `with` is called on that object, as if it had been written
            // object.f().
            thisValue = Value::Object(place.object);
            return place.object->Get(m_realm, *id.name);
        }
        return place.slot ? *place.slot : GlobalCallee(id);
    }
    default:
        return Evaluate(target, frame);
    }
}

// Calling a name that does not exist raises ObjectExpected, where reading it raises
// UndefinedIdentifier; that is why Read is not used for this.
Value Interpreter::GlobalCallee(const IdentifierNode& id)
{
    Value callee;
    if (!m_realm.ReadGlobal(*id.name, callee))
        m_realm.Throw(JsError::ObjectExpected);
    return callee;
}

inline Value Interpreter::Call(const CallNode& node, Frame& frame)
{
    Value thisValue;
    const Value callee = CalleeOf(node.callee, frame, thisValue);
    // A script function, the usual callee, gets its arguments in its slots.
    if (callee.IsObject() && callee.AsObject()->Class() == ObjectClass::Function) {
        // Null for a function that is not a script's; it then takes the general path with the
        // arguments in an array.
        ScriptFunction* function = static_cast<FunctionObject*>(callee.AsObject())->AsScript();
        if (function && TakesArgumentsInSlots(function->Code(), node.arguments.size()))
            return CallWithArguments(*function, thisValue, node.arguments, frame);
    }
    ArgumentValues values;
    // Up to six arguments fit in the vector's own storage; for more, the reserve allocates once
    // instead of growing step by step.
    values.reserve(node.arguments.size());
    for (const Expr* a : node.arguments)
        values.push_back(Evaluate(a, frame));
    // Tested after the arguments have run, so with x holding 1, x(f()) calls f and then raises the
    // error.
    if (!callee.IsObject() || !callee.AsObject()->IsCallable())
        m_realm.Throw(JsError::FunctionExpected);
    return callee.AsObject()->Call(m_realm, thisValue, Args(values.data(), values.size()));
}

// The callee is evaluated as an ordinary expression, without CalleeOf, so a missing member is not
// refused at once: new o.missing(f()) calls f and then raises NoSuchAction for the undefined
// value.
Value Interpreter::EvaluateNew(const CallNode& node, Frame& frame)
{
    const Value constructor = Evaluate(node.callee, frame);
    ArgumentValues values;
    values.reserve(node.arguments.size());
    for (const Expr* a : node.arguments)
        values.push_back(Evaluate(a, frame));
    if (constructor.IsNull())
        RaiseAt(frame, node, JsError::ObjectExpected);
    if (!constructor.IsObject())
        RaiseAt(frame, node, JsError::NoSuchAction);
    // The position moves to this node only once the arguments are done. It is put back after a
    // normal return, so an error inside the constructor leaves it here.
    const Node* enclosing = frame.at;
    frame.at = &node;
    Value object = constructor.AsObject()->Construct(m_realm, Args(values.data(), values.size()));
    frame.at = enclosing;
    return object;
}

// ---- Literals.

Value Interpreter::EvaluateArray(const ArrayLiteralNode& node, Frame& frame)
{
    // The reference keeps the new array alive while the elements run, which may be any script.
    Ref<ArrayObject> array = m_realm.NewArray();
    for (std::uint32_t i = 0; i < node.elements.size(); ++i)
        if (const Expr* element = node.elements[i])
            array->SetIndex(i, Evaluate(element, frame));
    // A null element is a hole and is not stored, so [1,,3] sets the indexes 0 and 2. Setting the
    // length here makes holes at the end count too.
    array->SetLength(node.elements.size());
    return Value::Object(array);
}

Value Interpreter::EvaluateObject(const ObjectLiteralNode& node, Frame& frame)
{
    // Properties are evaluated and stored in the order of the source, so a name given twice keeps
    // the later value: {a: 1, a: 2} ends with a as 2.
    Ref<JsObject> object = m_realm.NewObject();
    for (std::uint32_t i = 0; i < node.count; ++i)
        object->Put(m_realm, *node.properties[i].key, Evaluate(node.properties[i].value, frame));
    return Value::Object(object);
}

Value Interpreter::EvaluateRegExp(const RegExpNode& node)
{
    // The node keeps no object, so a literal inside a loop calls NewRegExp on each pass.
    return NewRegExp(m_realm, *node.pattern, *node.flags);
}

} // namespace engines::jscript
