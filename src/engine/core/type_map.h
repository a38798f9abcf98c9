#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace coil {

// A small map from TYPE_KEY addresses to values, looked up every frame by game code: open
// addressing on the key's address bits, no hashing of names and no division.
template <class V>
class TypeMap {
 public:
  V* Find(const void* key) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (!slots_[i].key) return nullptr;
    }
  }
  const V* Find(const void* key) const { return const_cast<TypeMap*>(this)->Find(key); }

  // The value of `key`, value-initialised on first use. The reference stays valid only until
  // the next new key.
  V& operator[](const void* key) {
    if (V* found = Find(key)) return *found;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    ++count_;
    return Place(key, V{});
  }

 private:
  struct Slot {
    const void* key = nullptr;
    V value{};
  };
  std::size_t Home(const void* key) const {
    auto bits = reinterpret_cast<std::uintptr_t>(key);
    return static_cast<std::size_t>((bits >> 3) ^ (bits >> 9)) & (slots_.size() - 1);
  }
  V& Place(const void* key, V value) {
    std::size_t i = Home(key);
    while (slots_[i].key) i = (i + 1) & (slots_.size() - 1);
    slots_[i].key = key;
    slots_[i].value = std::move(value);
    return slots_[i].value;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? 32 : old.size() * 2);
    for (Slot& slot : old) {
      if (slot.key) Place(slot.key, std::move(slot.value));
    }
  }

  std::vector<Slot> slots_;  // a power of two, at most half full
  std::size_t count_ = 0;
};

}  // namespace coil
