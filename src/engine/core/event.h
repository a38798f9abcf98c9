#pragma once

#include <functional>
#include <vector>

#include "engine/core/life_token.h"

namespace coil {

// An event of a service with explicit add and remove, as the game's services report outcomes.
// A listener is known by its key (its component, usually): adding it twice registers it twice,
// and Remove takes away its registration added last. A raise calls the listeners registered
// when it began, in the order they were added, whoever adds or removes during it. A listener
// added with its owner's watch is dropped once the owner dies, so it is never called dead.
template <class... Args>
class Event {
 public:
  using Key = const void*;
  using Handler = std::function<void(Args...)>;

  void Add(Key key, Handler handler, LifeToken::Watch owner = {}) {
    const bool owned = !owner.expired();
    listeners_.push_back({key, std::move(handler), std::move(owner), owned});
  }
  void Remove(Key key) {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
      if (it->key == key) {
        listeners_.erase(std::next(it).base());
        return;
      }
    }
  }
  size_t Count() const { return listeners_.size(); }
  size_t CountOf(Key key) const {
    size_t n = 0;
    for (const auto& l : listeners_) n += l.key == key ? 1 : 0;
    return n;
  }

  void Raise(Args... args) {
    std::erase_if(listeners_, [](const Listener& l) { return l.owned && l.owner.expired(); });
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) {
      // Taken at the start, but a listener whose owner died meanwhile is never called.
      if (l.owned && l.owner.expired()) continue;
      l.handler(args...);
    }
  }

 private:
  struct Listener {
    Key key;
    Handler handler;
    LifeToken::Watch owner;
    bool owned;
  };
  std::vector<Listener> listeners_;
};

}  // namespace coil
