// The viewer's message loop and its commands: the file commands and those of the plane and 3-D views.
#pragma once

#include <functional>

#include "kit/kit.hpp"
#include "rt/array.hpp"

namespace RCVU_GEN {

// The kind and contents of the message being handled.
inline int Msg_Kind = 0;
inline vx::kit::Win_Message Msg;

// Called after each message has been handled (tests watch the loop through it); empty in the program.
inline std::function<void(int, const vx::kit::Win_Message&)> Message_Observer;

// The mouse's drag and node state: the pointer at the previous drag step, the node last clicked and last hovered.
inline int Drag_Pixel_X = 0;
inline int Drag_Pixel_Y = 0;
inline float Drag_X = 0.0f;
inline float Drag_Y = 0.0f;
inline vx::rt::V3<int> Click_Hkl{};
inline vx::rt::V3<int> Hover_Hkl{};

// The mouse in the views: drags of the 3-D view, node indices and the contour window of the plane view.
void EVENTO_MOUSEBUTDOWN();
void EVENTO_MOUSEBUTUP();
void EVENTO_MOUSEMOVE();

// The loop from the no-file state until Exit or the main window's close box.
void GENERAL_PROC();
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
