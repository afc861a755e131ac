#pragma once

// The modifier bits of a Java declaration, one bit each, OR-ed over its
// modifier list; scripts see them as the attributes of member tokens, and the
// class view and completion choose their images by them.
namespace JavaModifier {
inline constexpr int Abstract = 0x1;
inline constexpr int Final = 0x2;
inline constexpr int Public = 0x4;
inline constexpr int Protected = 0x8;
inline constexpr int Private = 0x10;
inline constexpr int Static = 0x20;
inline constexpr int Transient = 0x40;
inline constexpr int Volatile = 0x80;
inline constexpr int Native = 0x100;
inline constexpr int Synchronized = 0x200;
} // namespace JavaModifier
