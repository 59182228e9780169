// Calling a late-bound slot: a procedure pointer (or std::function) that a higher layer fills at
// start-up. An empty slot answers the neutral value of its result type (0, false, "", nullptr)
// and does nothing, so a caller below the owner never needs to know whether the owner is built.
#pragma once

#include <type_traits>
#include <utility>

template <class F, class... A>
auto CallSlot(const F& slot, A&&... args) -> decltype(slot(std::forward<A>(args)...)) {
  using R = decltype(slot(std::forward<A>(args)...));
  if (!slot) {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  }
  return slot(std::forward<A>(args)...);
}
