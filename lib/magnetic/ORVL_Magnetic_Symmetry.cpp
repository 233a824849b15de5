// The magnetic space-group record: initialisation, reset and the module's error state.
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace ORVL_Magnetic_Symmetry {

void Reset_Magnetic_Symmetry_Error() {
  Magnetic_Symmetry_Error = false;
  Magnetic_Symmetry_Error_Text = "";
}

void Set_Magnetic_Symmetry_Error(std::string_view message) {
  Magnetic_Symmetry_Error = true;
  Magnetic_Symmetry_Error_Text = message;
}

void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) {
  group.Shubnikov_Number = 0;
  group.BNS_Number_Text = "";
  group.OG_Number_Text = "";
  group.BNS_Symbol_Text = "";
  group.OG_Symbol_Text = "";
  group.Magnetic_Group_Type = 0;
  group.Parent_Group_Number = 0;
  group.Parent_Group_Symbol = "";
  group.Standard_Setting = false;
  group.Mcif_Form = true;
  group.Magnetic_Cell = false;
  group.Moment_Constraints = false;
  group.Transform_From_Parent = "";
  group.Transform_To_Standard = "";
  group.Multiplicity = 0;
  group.Spare_Count = 0;
  group.Propagation_Vector_Count = 0;
}

// Moving a fresh record in gives every block of the old lists up.
void Reset_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) { group = Magnetic_Space_Group_Type{}; }

}  // namespace ORVL_Magnetic_Symmetry
