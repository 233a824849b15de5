// Whether work not yet saved may be left: asked once, then saved, dropped or kept at the user's word.
#pragma once

#include <functional>

namespace Unsaved_Work {

// The answers to the question, as the kit's common code of its box gives them.
inline constexpr int Stay = 0;
inline constexpr int Save = 1;
inline constexpr int Discard = 2;

// With nothing unsaved true at once, without a question. Otherwise ask() gives the answer: Save leaves only when
// save() did (a save cancelled or failed keeps the work), Discard leaves, Stay (and any other answer) keeps it.
bool may_leave(bool unsaved, const std::function<int()>& ask, const std::function<bool()>& save);

}  // namespace Unsaved_Work
