// The viewer's message loop and its commands: the file commands and those of the plane and 3-D views.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Recivue_Test_Access;  // the tests' key (tests/programs/recivue/core/recivue_test_access.hpp)

namespace RCVU_GEN {

// The message loop's own state, written only by its sources (their key Loop_Access, defined in recivue_gene.cpp)
// and by the tests' key.
struct Loop_Variables {
  // The kind and contents of the message being handled.
  int Msg_Kind = 0;
  vx::kit::Win_Message Msg;
  // Called after each message has been handled (tests watch the loop through it); empty in the program.
  std::function<void(int, const vx::kit::Win_Message&)> Message_Observer;
  // The mouse's drag and node state: the pointer at the previous drag step, the node last clicked and last hovered.
  int Drag_Pixel_X = 0;
  int Drag_Pixel_Y = 0;
  float Drag_X = 0.0f;
  float Drag_Y = 0.0f;
  vx::rt::V3<int> Click_Hkl{};
  vx::rt::V3<int> Hover_Hkl{};
  // The editor windows open, one for each request: each is asked about before its text goes.
  std::vector<int> Editor_Windows;
};
struct Loop_Access;
using Loop_Store = vx::rt::Owned_State<Loop_Variables, Loop_Access, ::Recivue_Test_Access>;
inline constexpr const int& Msg_Kind = Loop_Store::View.Msg_Kind;
inline constexpr const vx::kit::Win_Message& Msg = Loop_Store::View.Msg;
inline constexpr const vx::rt::V3<int>& Click_Hkl = Loop_Store::View.Click_Hkl;
inline constexpr const vx::rt::V3<int>& Hover_Hkl = Loop_Store::View.Hover_Hkl;
// Its sources change it through recivue_gene_internal.hpp.

// The mouse in the views: drags of the 3-D view, node indices and the contour window of the plane view.
void EVENTO_MOUSEBUTDOWN();
void EVENTO_MOUSEBUTUP();
void EVENTO_MOUSEMOVE();

// The message loop from the no-file state until Exit or the main window's close box; a file named at the start (blank
// for none) is opened as File > Open opens the chosen one, after the start steps and before the first message.
void GENERAL_PROC(const std::string& first_file = "");
// The command Msg.value1.
void EVENTO_MENU();
// The plane list, the scale and the drawing again after a setting changed.
void REDO_PLOT_2D();
// The 3-D points again in the lattice's current orientation, the scale, a new bitmap and the picture.
void REDO_PLOT_3D();
void EVENTO_EXPOSE();
// A push button of a modeless dialog, Msg.win the dialog and Msg.value1 the button.
void EVENTO_PUSHBUTTON();
// A change inside one field of a modeless dialog (Msg.value1 = Msg.value2); a move of the focus does nothing.
void EVENTO_FIELDCHANGED();
// The close box of a modeless dialog: as its Exit button.
void Close_Modeless_Dialog(int dialog);
void EVENTO_RESIZE();

}  // namespace RCVU_GEN
