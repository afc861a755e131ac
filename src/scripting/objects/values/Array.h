#pragma once

#include "platform/automation/AutomationObject.h"

#include <mutex>
#include <optional>
#include <vector>

// The script array: a growable sequence of values by index, with append,
// clear and a merge sort by the built-in order or a script compare function.
// Scripts get arrays from Host.newArray and from stored values; colouring
// scripts return them to the scanners. A slot may be empty (never set). Its
// archive form is a version (1), the count and the values. Any thread: one
// lock guards the elements, and a sort compares copies with it released.
class CXArray final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXArray;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXArray; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXArray() = default;
    // An array of `size` empty slots (none for a negative size).
    explicit CXArray(int size);

    // Script members.
    std::int32_t GetSize() const;
    void SetSize(std::int32_t size);
    platform::Variant GetAt(std::int32_t index) const;
    void SetAt(std::int32_t index, platform::Variant value);
    void RemoveAll();
    std::int32_t Append(platform::Variant value);
    void Sort(platform::Variant compare);

    // The element at the index; false for an index outside the array or an empty slot.
    bool CopyElement(int index, platform::Variant& value) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::optional<platform::Variant>> m_elements; // guarded by m_mutex; nullopt: an empty slot
};
