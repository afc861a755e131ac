#pragma once

#include "engines/jscript/Object.h"

#include <vector>

namespace engines::jscript {

struct Frame;
struct FunctionCode;

// An Array: `length` and the elements, kept in a vector from index 0 while
// they stay close together (holes are Value::Hole()), and by name beyond.
// Writing an index at or past the length moves it; writing the length cuts
// the elements off.
class ArrayObject final : public JsObject {
public:
    ArrayObject(Heap& heap, JsObject* prototype);

    std::uint32_t Length() const noexcept { return m_length; }
    // Raises "Array length must be assigned a finite positive number" for
    // a value that is not one.
    void SetLength(Realm& realm, const Value& length);
    void SetLength(std::uint32_t length);
    // The element at an index, false for a hole or past the end.
    bool GetIndex(Realm& realm, std::uint32_t index, Value& value);
    void SetIndex(std::uint32_t index, Value value);
    void Push(Value value) { SetIndex(m_length, std::move(value)); }
    // Takes `remove` elements from `start` into `removed` and puts `insert` in
    // their place, straight in the stored elements, when every index below
    // the length holds an element (no hole, none kept by name): then moving
    // them needs no property lookups and gives what the generic steps give.
    // False, with nothing changed, otherwise.
    bool SplicePacked(std::uint32_t start, std::uint32_t remove, Args insert, std::vector<Value>& removed);

    bool GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags) override;
    void PutOwn(Realm& realm, const PropertyKey& key, Value value) override;
    bool DeleteOwn(Realm& realm, const PropertyKey& key) override;
    void OwnEnumerableKeys(Realm& realm, std::vector<PropertyKey>& keys) override;

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

private:
    void CutTo(std::uint32_t length);

    std::vector<Value> m_dense;
    std::uint32_t m_length = 0;
    std::uint32_t m_sparse = 0; // elements kept by name
};

// A function call's `arguments`: its values by index, `length` and `callee`.
// While the call runs, the indices of the named parameters are those
// parameters; when it returns they keep their last values and no longer
// follow the parameters.
class ArgumentsObject final : public JsObject {
public:
    ArgumentsObject(Heap& heap, JsObject* prototype, Frame& frame);

    void Detach();

    bool GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags) override;
    void PutOwn(Realm& realm, const PropertyKey& key, Value value) override;
    bool DeleteOwn(Realm& realm, const PropertyKey& key) override;

private:
    Value* Mapped(const PropertyKey& key) const noexcept;

    const FunctionCode* m_code;
    Value* m_slots; // the frame's, while it runs; null after
    std::vector<bool> m_unmapped; // deleted or detached indices
};

} // namespace engines::jscript
