// A module's state: every module reads it, only its owner and the tests' key change it.
#pragma once

namespace vx::rt {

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

}  // namespace vx::rt
