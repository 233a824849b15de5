// Whether work not yet saved may be left: asked once, then saved, dropped or kept at the user's word.
#include "Unsaved_Work.hpp"

namespace Unsaved_Work {

bool may_leave(bool unsaved, const std::function<int()>& ask, const std::function<bool()>& save) {
  if (!unsaved) return true;
  switch (ask()) {
    case Save: return save();
    case Discard: return true;
    default: return false;
  }
}

}  // namespace Unsaved_Work
