// One visitor made of several lambdas, for std::visit over the undo kinds.
#pragma once

namespace quorvex {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers without deduction for aggregates.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace quorvex
