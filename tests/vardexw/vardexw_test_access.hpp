// The tests' key to the window program's module variables: a test sets up the state it needs through it.
#pragma once

struct Vardexw_Test_Access {
  template <class Store> static auto& values() { return Store::Values; }
};
