#pragma once

namespace coil {

// One address per type, known at link time, so a lookup by type hashes a pointer instead of a
// type's name. Each key holds its own address, so the linker cannot fold two into one.
template <class T>
inline constexpr const void* TYPE_KEY = &TYPE_KEY<T>;

}  // namespace coil
