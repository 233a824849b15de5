// A dialog of every field kind, registered as a program registers its dialogs: number 101, its fields by number.
#pragma once

#include "kit/kit.hpp"

namespace kit_demo {

// Registers one dialog under number 101 by handing the kit a builder that fills in a Dialog_Spec.
// The builder appends fields through a local helper, then sets the extras some kinds need, such as
// formats, ranges, pages and columns, on the entry just added.
inline constexpr int AllFields = 101;
enum Field_Id {
  // Unnumbered names count on from the one before, so FCycles is 102 and FTabs 113; inserting a
  // name shifts those after it up to the next explicit value.
  FApply = 3, FTitle = 101, FCycles, FLambda, FRefine, FRadio1, FRadio2, FRadio3, FList, FSpin, FRealSpin,
  FTrack, FProgress, FTabs, PageCell = 116, PageAtoms = 117, FCellA = 120, FOccupancy, FTree = 130, FImage,
  FColour, FListing, FGrid = 140
};

inline void register_dialogs_demo() {
  namespace K = vx::kit;
  // The builder captures nothing, so it holds no reference to this function's locals.
  K::WDialogRegister(AllFields, [](K::Dialog_Spec& d) {
    using FK = K::Field_Kind;
    d.caption = "Every field";
    d.default_button = K::IDOK;
    // Returns the stored entry, not the local f, so later settings reach the dialog; finish with
    // the reference before the next add, whose push_back may move the entries.
    auto add = [&d](int id, FK kind, const char* caption) -> K::Field_Spec& {
      K::Field_Spec f;
      f.id = id;
      f.kind = kind;
      f.caption = caption;
      d.fields.push_back(f);
      return d.fields.back();
    };
    add(FTitle, FK::Text, "Title");
    add(FCycles, FK::Integer, "Cycles");
    add(FLambda, FK::Real, "Lambda").format = "(F8.4)";
    add(FRefine, FK::CheckBox, "Refine");
    add(FRadio1, FK::Radio, "X-rays");
    // Both later buttons name the first one's number, 105, as their group.
    add(FRadio2, FK::Radio, "Neutrons").radio_group = FRadio1;
    add(FRadio3, FK::Radio, "Electrons").radio_group = FRadio1;
    add(FList, FK::Menu, "Profile");
    K::Field_Spec& spin = add(FSpin, FK::IntSpinner, "Phases");
    spin.min = 1;
    spin.max = 8;
    add(FRealSpin, FK::RealSpinner, "Step").format = "(F6.3)";
    add(FTrack, FK::Trackbar, "Zoom");
    add(FProgress, FK::ProgressBar, "");
    add(FTabs, FK::Tab, "").pages = {{PageCell, "Cell"}, {PageAtoms, "Atoms"}};
    // The page value repeats a number from the FTabs list, here 116.
    add(FCellA, FK::Real, "a").page = PageCell;
    add(FOccupancy, FK::Real, "Occupancy").page = PageAtoms;
    add(FTree, FK::TreeView, "Phases");
    add(FImage, FK::Image, "");
    add(FColour, FK::Colour, "Colour");
    add(FListing, FK::MultiText, "Listing");
    add(FGrid, FK::Grid, "Atoms").columns = {{FK::Text, "Atom", ""}, {FK::Real, "x", "(F8.4)"},
                                              {FK::CheckBox, "Refine", ""}};
    add(K::IDOK, FK::PushButton, "OK");
    add(K::IDCANCEL, FK::PushButton, "Cancel").answer = 0;
    add(FApply, FK::PushButton, "Apply");
  });
}

}  // namespace kit_demo
