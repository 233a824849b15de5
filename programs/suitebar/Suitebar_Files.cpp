// The toolbar's File menu (working folder, current file by kind), "Edit Results" and the Help menu's manuals, help files, text documents and news.
#include "Suitebar_Files.hpp"

#include "Suitebar_Launcher.hpp"
#include "Suitebar_Session.hpp"
#include "Suitebar_Window_Bars.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;
namespace SL = Suitebar_Launcher;
namespace SW = Suitebar_Window;

namespace Suitebar_Files {

// Holds the File and Help menus as two constant tables and carries out the commands picked from
// them. A command number enters through file_command, which tries the fixed commands first, then
// the file kinds, then the documents. A kind's filter goes on to the window's file selection,
// while a document is turned into a full path and passed to the launcher by its opener. The
// working folder, the job's code and the base folders come from the shared settings, so a changed
// setting takes effect at the next command.
const std::vector<Kind_Popup>& kind_popups() {
  // Built on the first call and never deleted, so references to it stay valid even while static
  // objects are destroyed at exit. In a filter the label stands before the first bar and the
  // patterns after it, several of them parted by semicolons, as in "*.svz;*.qvl".
  static const std::vector<Kind_Popup>& t = *new std::vector<Kind_Popup>{
      {"Input Control Files of VXSU",
       {{40035, "QVL (General Input Files)", "General Input File|*.qvl|"},
        {40126, "DIC (DicVol Input Files)", "DicVOL input Files|*.dic|"},
        {40048, "FLTS (Faults files)", "Faults input File|*.flts|"},
        {40051, "SVZ (Strucvue Files)", "Strucvue File|*.svz;*.qvl|"},
        {40031, "INP (Fourier Input Files)", "Input Fourier File|*.inp|"},
        {40018, "PCR (Vardex Input Control Files)", "Input Control File|*.pcr|"},
        {40037, "RED ( Input Hkltrim Files)", "Input Hkltrim File|*.red|"},
        {40065, "SAT (Input file for Vecscan)", "Input file for Vecscan|*.sat|"},
        {40033, "SMB (Input Modefind Files)", "Input Modefind File|*.smb|"}}},
      {"Input Data/Intensity Files",
       {{40019, "DAT (Input Data Files)", "Input Data File|*.dat|"},
        {40027, "INT (Integrated Intensity Files)", "Integrated Intensity File|*.int|"},
        {40021, "SHP (Numerical Profile Files)", "Numerical Profile File|*.shp|"},
        {40059, "XY, XYS (XY or XYS files, Instr=10)", "XY/XYS File|*.xy; *.xys|"}}},
      {"Ouput Files of VXSU",
       {{40029, "ATM (Atom List Files)", "Atom List File|*.atm|"},
        {40017, "BAC (Background Files)", "Background File|*.bac|"},
        {40032, "BSR (Output Modefind Information)", "Output Modefind File|*.bsr|"},
        {40036, "BVS ( Bond Valence Information Files)", "Bond Valence Information File|*.bvs|"},
        {40030, "DIS (Geometric Calculations Files)", "Geometric Calculations File|*.dis|"},
        {40023, "MIC (Microstructural Information Files)", "Microestructural Information File|*.mic|"},
        {40024, "OUT (General Output Information)", "Output General File|*.out|"},
        {40056, "PKS (Peaks from Fourier Maps)", "Peaks from Fourier Maps|*.pks|"},
        {40052, "PRF (Profile Refinement Files)", "Profile Refinement File|*.prf|"},
        {40066, "SUP (Output File of Vecscan)", "Vecscan Output File|*.kup|"},
        {40026, "SUB (Profile Output Files)", "Profile Output File|*.sub|"},
        {40028, "SYM (Symmetry Output Files)", "Symmetry Output File|*.sym|"}}},
      {"Information/tpcr/Correction/IRF Files",
       {{40034, "CIF (Crystallographic Information Files)", "Crystallographic Information File|*.cif|"},
        {40135, "mCIF (Magnetic CIF)", "Magnetic Crystallographic Information File|*.mcif|"},
        {40022, "COR (Intensity Correction Files)", "Intensity Correction File|*.cor|"},
        {40020, "IRF  (Instrumental Resolution Files)", "Instrumental Resolution File|*.irf|"},
        {40025, "SUM (Summary Information Files)", "Summary Information File|*.sum|"},
        {40131, "TPCR (Info to be pasted in PCR files)", "Info to be Pasted in PCR Files|*.tpcr|"}}},
      {"Reflections Files",
       {{40039, "COL (Reflections Files)", "Reflection File|*.col|"},
        {40042, "FOU ( Structure Factors Files)", "Structure Factors File|*.fou|"},
        {40041, "FSQ ( Reflections Data Files)", "Reflections Data File|*.fsq|"},
        {40038, "HKL ( General Reflections Files)", "General Reflections File|*.hkl|"},
        {40057, "MRG (Merged reflection Files)", "Merged reflection File|*.mrg|"},
        {40040, "REJ (Rejected Reflections Files )", "Rejected Reflections File|*.rej|"}}}};
  return t;
}

// The command numbers must differ from those of the file kinds and the fixed commands:
// file_command stops at its first match, so a document that reused such a number could not be
// reached.
const std::vector<Document_Group>& document_groups() {
  using O = Opener;
  using P = Place;
  // Only the group marked true gives file names without an extension, which document_path adds. An
  // entry put into another group must carry its own, as "modefind.pdf" does.
  static const std::vector<Document_Group>& t = *new std::vector<Document_Group>{
      {"Help Files",
       true,
       {{40074, "Modefind", P::Help, "modefind", O::Help_Elsewhere},
        {40046, "Distangle", P::Help, "distangle", O::Help_Elsewhere},
        {40047, "Hkltrim", P::Help, "hkltrim", O::Help_Elsewhere},
        {40083, "Absenta", P::Help, "absenta", O::System},
        {40086, "Dicvol06", P::Help, "dicvol06", O::System},
        {40092, "Ctlpad", P::Help, "ctlpad", O::System},
        {40062, "Fourier", P::Help, "fourier", O::System},
        {40090, "Strucvue", P::Help, "strucvue", O::System}}},
      {"PDF Files",
       false,
       {{40077, "Modefind", P::Docs, "modefind.pdf", O::Always},
        {40080, "Distangle", P::Docs, "distangle.pdf", O::Always},
        {40075, "Hkltrim", P::Docs, "hkltrim.pdf", O::System},
        {40084, "Absenta", P::Docs, "absenta.pdf", O::System},
        {40087, "Dicvol06", P::Docs, "dicvol06.pdf", O::System},
        {40093, "Ctlpad", P::Docs, "ctlpad.pdf", O::Always},
        {40064, "Faults", P::Docs, "Faults_Manual.pdf", O::Always},
        {40089, "Fourier", P::Docs, "fourier.pdf", O::Always},
        {40098, "Vardex", P::Docs, "Vardex_Manual.pdf", O::System},
        {40049, "Vardex Flipping Ratios", P::Docs, "Flipping_Ratios_in_Vardex.pdf", O::System},
        {40099, "Vardex TOF", P::Docs, "TOF_Vardex.pdf", O::System},
        {40121, "Torvisk", P::Docs, "Torvisk.pdf", O::System},
        {40008, "Quorpel", P::Docs, "Short_guide_to_Quorpel.pdf", O::System},
        {40137, "PDF Refinements (Math)", P::Docs, "Computational_aspects_PDF_refinement.pdf", O::System},
        {40091, "Strucvue", P::Docs, "Manual_Strucvue.pdf", O::System},
        {40095, "Plotvane", P::Docs, "plotvane.pdf", O::System}}},
      {"Text Files",
       false,
       {{40079, "Modefind", P::Docs, "modefind.inf", O::Text},
        {40081, "Distangle", P::Docs, "distangle.inf", O::Text},
        {40082, "Hkltrim", P::Docs, "hkltrim.inf", O::Text},
        {40085, "Absenta", P::Docs, "absenta.inf", O::Text},
        {40088, "Dicvol06", P::Docs, "dicvol06.inf", O::Text},
        {40054, "Ito15", P::Docs, "ito15.inf", O::Text},
        {40094, "Vecscan", P::Docs, "Vecscan.inf", O::Text},
        {40058, "Recivue", P::Docs, "Recivue.inf", O::Text},
        {40015, "SuperCell", P::Docs, "SuperCell.inf", O::Text},
        {40073, "Treor90", P::Docs, "treor90.inf", O::Text},
        {40096, "Plotvane", P::Docs, "plotvane.inf", O::Text}}},
      {"",
       false,
       {{40050, "Ctlpad Manual (HTML)", P::Suite, "ctlpad_htman/index.htm", O::System},
        {40072, "Tabrix (HTML)", P::Suite, "Html/Tabrix/tabrix.html", O::System},
        {40060, "Local Vardex News (HTML)", P::Docs, "Vardex_News.htm", O::System},
        {40068, "Local Plotvane News (HTML)", P::Docs, "plotvane_news.htm", O::System}}},
      {"News...",
       false,
       {{40061, "Vardex", P::Docs, "vardexc.inf", O::Text},
        {40097, "Plotvane", P::Docs, "plotvane.new", O::Text},
        {40100, "Tabrix", P::Suite, "Html/Tabrix/tabrix_news.txt", O::Text}}}};
  return t;
}

// The folder and the file are joined with nothing between them, so each folder setting must
// already end with the separator. A place other than Help or Docs takes the suite folder.
std::string document_path(const Document_Group& group, const Document_Item& item) {
  const SS::Viduv_Settings& s = SS::settings;
  std::string path = item.place == Place::Help   ? s.help_folder.trimmed()
                     : item.place == Place::Docs ? s.docs_folder.trimmed()
                                                 : s.suite_folder.trimmed();
  // A copy, because the separators are replaced in place and the table's text is constant.
  std::string file = item.file;
  // With a backslash as separator, "Html/Tabrix/tabrix.html" becomes "Html\Tabrix\tabrix.html";
  // the folder part is left as the settings give it.
  for (char& c : file)
    if (c == '/') c = s.separator;
  path += file;
  // For the stem "modefind" this gives "modefind.chm" under the tag WIND and "modefind.html" under
  // any other tag.
  if (group.help_files) path += s.os_tag == "WIND" ? ".chm" : ".html";
  // The documents' paths live in 512-character buffers.
  if (path.size() > 512) path.resize(512);
  return path;
}

namespace {

// Shares its name with the launcher's open_document, which takes a finished path; the SL:: prefix
// below keeps the two apart.
void open_document(const Document_Group& group, const Document_Item& item) {
  const std::string path = document_path(group, item);
  const bool mac = SS::settings.os_tag == "MACO";
  // The three viewer openers all end in SL::open_document. Going through open_help_file adds the
  // trace line and, on a Mac, the quotes around the path.
  switch (item.opener) {
    case Opener::System:
      if (mac) SL::open_help_file(path);
      else SL::open_document(path);
      break;
    case Opener::Always:
      SL::open_help_file(path);
      break;
    case Opener::Help_Elsewhere:
      if (SS::settings.os_tag == "WIND") SL::open_document(path);
      else SL::open_help_file(path);
      break;
    // Goes to the external editor, or to the built-in window when no editor is set; in the second
    // case a request made while that window is open does nothing.
    case Opener::Text:
      SL::edit_text_file(path);
      break;
  }
}

void select_working_directory() {
  // The buffer carries the present folder into the dialog and the chosen one out of it.
  vx::rt::Text<512> dir = SS::job.working_folder.trimmed();
  K::WSelectDir(K::DirChange, dir, "Select Working Directory");
  // Any exit other than the confirming button leaves the job, the window and the settings as they
  // were.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  std::string folder = dir.trimmed();
  // Must come before the next test, since back() on an empty string is undefined.
  if (folder.empty()) return;
  // File names can then be appended directly: "/data/run" is kept as "/data/run/", and a root such
  // as "/" is not doubled.
  if (folder.back() != SS::settings.separator) folder += SS::settings.separator;
  // Stored before the calls below, so that the file list, the status display and the written
  // settings follow the new folder.
  SS::session().job.working_folder = folder;
  SW::file_type_list();
  SW::show_job_status();
  SS::write_viduv_settings("");
}

void edit_results() {
  const std::string code = SS::job.code.trimmed();
  // Without a code the pattern below would shrink to "*.*" and offer every file as a result.
  if (code.empty()) return;
  vx::rt::Text<1024> name;
  // For the code "abc" the filter is "Results Files|abc*.*|", which also lets through names that
  // merely begin with the code, such as "abc2.out".
  K::WSelectFile("Results Files|" + code + "*.*|", 0, name, "Select Results Files");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  SL::edit_text_file(name.trimmed());
}

}  // namespace

// True means that the number belongs here, not that something changed: a cancelled dialog or a
// missing document also gives true.
bool file_command(int command) {
  switch (command) {
    case Cmd_Working_Directory:
      select_working_directory();
      return true;
    case SW::Cmd_Search_Input_Files:
      SW::select_viduv_file();
      SS::write_viduv_settings("");
      return true;
    // The current file is cleared first, so the type list is rebuilt without it.
    case Cmd_Remove_Current_File:
      SW::clear_current_file();
      SW::file_type_list();
      return true;
    case Cmd_Edit_Results:
      edit_results();
      return true;
    // Numbers without a case of their own go on to the table searches below.
    default:
      break;
  }
  for (const Kind_Popup& p : kind_popups())
    for (const Kind_Item& k : p.items)
      if (k.command == command) {
        // The filter alone tells the selection which kind is wanted; the command number is not
        // passed on.
        SW::select_file_of_kind(k.filter);
        return true;
      }
  for (const Document_Group& g : document_groups())
    for (const Document_Item& d : g.items)
      if (d.command == command) {
        open_document(g, d);
        return true;
      }
  // Reached with nothing done, so the caller can still offer the number to another handler.
  return false;
}

}  // namespace Suitebar_Files
