// A module's state: every module reads it, only its owner and the tests' key change it.
#pragma once

#include <type_traits>

namespace vx::rt {

namespace owned_state_detail {
// Holds a value without destroying it: only the construction is evaluated.
template <class T>
union Constructed {
  T value;
  constexpr Constructed() : value() {}
  constexpr ~Constructed() {}
};
}  // namespace owned_state_detail

// Variables whose default value is a constant expression.
template <class Variables>
concept Constant_Default = requires { typename std::bool_constant<(owned_state_detail::Constructed<Variables>(), true)>; };

// The storage of a module's variables: `View` is the const reference every reader takes; `Values` is reached
// only by the owner's key class `Owner` (defined in the owner's own sources) and by the tests' key `Test_Key`.
// A table that would move the variables from zero-filled storage to initialised data goes to `Tables`.
template <class Variables, class Owner, class Test_Key, class Tables_Type = void>
class Owned_State {
  static inline Variables Values;
  static inline Tables_Type Tables{};
  friend Owner;
  friend Test_Key;

 public:
  static constexpr const Variables& View = Values;
  static constexpr const Tables_Type& Tables_View = Tables;
};

template <class Variables, class Owner, class Test_Key>
class Owned_State<Variables, Owner, Test_Key, void> {
  static inline Variables Values;
  friend Owner;
  friend Test_Key;

 public:
  static constexpr const Variables& View = Values;
};

// g++ gives a static member of a class template a guarded initialisation at start even where its value is a
// constant: every page of a large store is then written before main, whether the job uses it or not. Variables
// with a constant default are initialised at compile time, so that a run brings in only the pages it uses. They are
// value-initialised (zeroed, then constructed), as the concept above tests them: clang evaluates a text's blanks only
// in storage already zeroed.
template <class Variables, class Owner, class Test_Key, class Tables_Type>
  requires Constant_Default<Variables>
class Owned_State<Variables, Owner, Test_Key, Tables_Type> {
  static constinit inline Variables Values = Variables();
  static inline Tables_Type Tables{};
  friend Owner;
  friend Test_Key;

 public:
  static constexpr const Variables& View = Values;
  static constexpr const Tables_Type& Tables_View = Tables;
};

template <class Variables, class Owner, class Test_Key>
  requires Constant_Default<Variables>
class Owned_State<Variables, Owner, Test_Key, void> {
  static constinit inline Variables Values = Variables();
  friend Owner;
  friend Test_Key;

 public:
  static constexpr const Variables& View = Values;
};

}  // namespace vx::rt
