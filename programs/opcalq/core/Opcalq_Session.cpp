// The space-group calculator's session: the current group and the steps that replace it, apart from the dialog.
#include "core/Opcalq_Session.hpp"

#include <algorithm>
#include <cmath>

#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace TT = ORVL_Text_Tools;

namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

namespace Opcalq_Session {

bool set_group(Session& session, std::string_view group_text, std::string& error) {
  // The library resets the record it builds: a refused text must not leave the former group half rebuilt.
  CS::Space_Group next;
  const std::string symbol = vx::rt::trim(group_text);
  CS::Set_SpaceGroup(symbol, next);
  if (CS::Symmetry_Error) {
    error = vx::rt::trim(vx::rt::adjustl(CS::Symmetry_Error_Message.view()));
    // A symbol that no setting holds is read as a Hall symbol, whose reader speaks of its own steps (a lattice code
    // of zero) or of nothing at all: the user is told that the symbol is not a group's.
    if (error.empty() || error == "IBRAVL is Equal Zero")
      error = std::string("Problems in SpaceGroup: ").append(symbol).append(" => the HM symbol or the number is incorrect");
    return false;
  }
  session.group = next;
  return true;
}

std::vector<std::string> cut_generators(std::string_view text) {
  std::vector<std::string> generators;
  std::string rest = vx::rt::adjustl(vx::rt::fit(text, 512));
  while (generators.size() < 10) {
    const size_t semicolon = rest.find(';');
    if (semicolon != std::string::npos) {
      generators.push_back(vx::rt::fit(rest.substr(0, semicolon), 60));
      rest.erase(0, semicolon + 1);
    } else {
      if (blank(rest)) break;
      generators.push_back(vx::rt::fit(vx::rt::trim(rest), 60));
      break;
    }
  }
  // The library reads each generator without the blanks that fill its field.
  for (std::string& g : generators) g = vx::rt::trim(g);
  return generators;
}

bool set_group_from_generators(Session& session, const std::vector<std::string>& generators, std::string& error) {
  CS::Space_Group next;
  CS::Set_SpaceGroup(" ", next, &generators, static_cast<int>(generators.size()), "gen");
  if (CS::Symmetry_Error) {
    error = CS::Symmetry_Error_Message.trimmed();
    return false;
  }
  session.group = next;
  return true;
}

bool change_setting(Session& session, std::string_view setting_text, std::string& error) {
  const std::string setting = TT::Remove_Blanks(vx::rt::fit(setting_text, 90));
  if (setting.substr(0, std::min<size_t>(11, setting.size())) == Standard_Setting) return true;
  vx::rt::M3<float> matrix{};
  vx::rt::FVec<float, 3> origin{};
  TT::reset_err_text();
  TT::Read_Transformation_Symbol(vx::rt::fit(setting, 90), matrix, origin);
  if (TT::Text_Error_Flag) {
    error = TT::Text_Error_Message.trimmed();
    return false;
  }
  // A fraction over zero reads as no number at all: no setting change can be made of it.
  bool finite = true;
  for (int i = 1; i <= 3; ++i) {
    finite = finite && std::isfinite(origin(i));
    for (int j = 1; j <= 3; ++j) finite = finite && std::isfinite(matrix(i, j));
  }
  if (!finite) {
    error = std::string("The setting is not a valid transformation: ").append(vx::rt::trim(setting));
    return false;
  }
  CS::Reset_Symmetry_Error();
  CS::General_Space_Group moved;
  CS::Setting_Change_NonConv(matrix, vx::rt::V3<float>{origin(1), origin(2), origin(3)}, session.group, moved);
  if (CS::Symmetry_Error) {
    error = CS::Symmetry_Error_Message.trimmed();
    return false;
  }
  CS::Space_Group next;
  CS::Copy_General_Space_Group(moved, next);
  session.group = next;
  return true;
}

}  // namespace Opcalq_Session
