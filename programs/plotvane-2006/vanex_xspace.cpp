#include "vanex_xspace.hpp"

namespace vanex_xspace {

void Convert_2theta_To_D(Diffraction_Pattern&, Profile_Info&) {}
void Convert_D_To_2theta(Diffraction_Pattern&, Profile_Info&) {}
void Convert_TOF_To_D(Diffraction_Pattern&, Profile_Info&) {}
void Convert_D_To_TOF(Diffraction_Pattern&, Profile_Info&) {}
void Convert_D_Q(Diffraction_Pattern&, Profile_Info&) {}
void Convert_D_S(Diffraction_Pattern&, Profile_Info&) {}
void Convert_S_To_Q(Diffraction_Pattern&, Profile_Info&) {}
void Convert_Q_To_S(Diffraction_Pattern&, Profile_Info&) {}
void Reverse_Profile_Points(Diffraction_Pattern&) {}
void Set_Profile_Limits(Diffraction_Pattern&) {}
void Check_Conversion_Range(Conversion, const Diffraction_Pattern&, const Profile_Info&, bool& err, vx::rt::TextRef) {
  err = false;
}
void Check_Wavelength(const Diffraction_Pattern&, const Profile_Info&, bool& err, vx::rt::TextRef) { err = false; }
void Check_Dtt1(const Diffraction_Pattern&, const Profile_Info&, bool& err, vx::rt::TextRef) { err = false; }
void Merge_Profile_Xspace(Diffraction_Pattern&, Profile_Info&, bool& err, vx::rt::TextRef msg) {
  err = true;
  msg = "Not available in this build";
}
void Set_Axis_Labels(std::string_view, std::optional<std::string_view>, std::optional<std::string_view>,
                     std::optional<std::string_view>) {}
void Apply_Xspace_Menu_State() {}
void Convert_Xspace(std::string_view, bool& err, vx::rt::TextRef msg) {
  err = true;
  msg = "Not available in this build";
}
void Ask_Wavelengths(bool& err, vx::rt::TextRef) { err = false; }
void Ask_Dtt_Constants(bool& err, vx::rt::TextRef) { err = false; }
void Change_Wavelength(bool& err) { err = false; }
void Change_Dtt(bool& err) { err = false; }
void Register_Xspace_Dialogs() {}

}  // namespace vanex_xspace
