// The tests' key to the engine's module variables: a test sets up the state it needs through it.
#pragma once

struct Vardex_Test_Access {
  template <class Store> static auto& values() { return Store::Values; }
  template <class Store> static auto& tables() { return Store::Tables; }
  template <class Store> static constexpr auto& arrays() { return Store::Arrays; }
};
