// Places the drawing a user made of the structure into the report, where one exists.
#include "report/Tabrix_Report_Picture.hpp"

#include <algorithm>
#include <cctype>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Report_Picture {

namespace {

using Tabrix_Report_Driver::Kind;
using Tabrix_Report_Driver::report_line;

// The name as an attribute value between double quotes.
std::string attribute(std::string_view name) {
  std::string out;
  for (const char c : name) {
    switch (c) {
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '&': out.append("&amp;"); break;
      case '"': out.append("&quot;"); break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A file name \includegraphics reads as it stands: no character that LaTeX would take as markup.
bool latex_safe_file_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '+' || c == '/';
  });
}

// The converter would take a leading "-" as an option and a "name:" as a format prefix: "./" keeps it a file.
std::string converter_argument(const std::string& name) {
  if (!name.empty() && (name[0] == '-' || name.find(':') != std::string::npos)) return std::string("./").append(name);
  return name;
}

}  // namespace

std::vector<std::string> picture_candidates(std::string_view block_name, std::string_view ambient_temperature) {
  std::string block = vx::rt::trim(vx::rt::adjustl(block_name));
  // The name of the block, not its LaTeX form.
  for (std::size_t p = block.find("\\_"); p != std::string::npos; p = block.find("\\_", p)) block.erase(p, 1);
  std::string temperature = vx::rt::trim(vx::rt::adjustl(ambient_temperature));
  temperature = vx::rt::trim(temperature.substr(0, temperature.find('(')));
  std::vector<std::string> names = {"platon_ortep.gif", "ortep.gif", "platon_jobte.gif", "platon_Ite.gif"};
  // The archive names the block: a name holding a folder would let it choose where the converter writes.
  if (block.find_first_of("/\\") == std::string::npos) {
    names.insert(names.begin(), block.append("_").append(temperature).append("K_ortep.gif"));
  }
  return names;
}

void write_structure_picture() {
  Tabrix_Debug::trace_routine("write_structure_picture");
  const Tabrix_Report_Driver::Report_Options& o = Tabrix_Report_Driver::report_options;
  if (o.TXT_report) return;
  const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  std::string picture;
  for (const std::string& name : picture_candidates(f.block_name, f.ambient_temperature)) {
    if (Tabrix_Screen::test_file_exist(name, "out")) {
      picture = name;
      break;
    }
  }
  if (picture.empty()) return;
  if (o.HTML_report) {
    for (const std::string& l : {std::string(), std::string("<br>"),
                                 std::string("<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>"),
                                 std::string("<center><img width=600 src=\"").append(attribute(picture))
                                     .append("\" alt=\"Structure visualisation\"></center>")}) {
      report_line(Kind::HTML, l);
    }
  }
  if (!o.LATEX_report) return;
  const std::size_t point = picture.rfind('.');
  std::string png = (point == std::string::npos ? picture + "." : picture.substr(0, point + 1)).append("png");
  // A name LaTeX would read as markup gets a plain one: the figure must name the file the converter writes.
  if (!latex_safe_file_name(png)) png = "structure_picture.png";
  vx::rt::Start_Options wait;
  wait.wait = true;
  const int status = vx::rt::start_program(
      "convert", {"-bordercolor", "rgb(255,255,255)", "-border", "1", converter_argument(picture), converter_argument(png)},
      wait);
  if (!vx::rt::file_exists(png)) {
    Tabrix_Screen::write_info(std::string(" => ").append(png).append(" has not been made (convert ")
                                 .append(status < 0 ? std::string("could not be started")
                                                    : std::string("ended with status ").append(std::to_string(status)))
                                 .append("): the LaTeX report has no picture."));
    return;
  }
  for (const std::string& l : {std::string(), std::string("\\newpage"), std::string("\\SousTitre{Structure visualisation}"),
                               std::string(), std::string("\\begin{figure}[h]"), std::string(" \\centering"),
                               std::string(" \\includegraphics[width=350.pt]{").append(png).append("}"),
                               std::string("\\end{figure}")}) {
    report_line(Kind::LATEX, l);
  }
}

}  // namespace Tabrix_Report_Picture
