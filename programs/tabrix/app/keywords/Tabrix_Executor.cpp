// Runs a keyword at the prompt as soon as its values are taken, for an answer line by line.
#include "app/keywords/Tabrix_Executor.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/keywords/Tabrix_Matrix_Keyword.hpp"
#include "app/keywords/Tabrix_Structure_Inputs.hpp"
#include "app/shell/Tabrix_Settings_Report.hpp"
#include "cif_writers/Tabrix_Cell_Files.hpp"
#include "cif_writers/Tabrix_Device_Sections.hpp"
#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "cif_writers/Tabrix_PCR_Writer.hpp"
#include "cif_writers/Tabrix_QVL_TIDY_Files.hpp"
#include "cif_writers/Tabrix_SVZ_Writer.hpp"
#include "cif_writers/Tabrix_Solve_Inputs.hpp"
#include "cif_writers/Tabrix_Structure_CIF.hpp"
#include "cif_writers/Tabrix_Transformed_INS.hpp"
#include "geometry/Tabrix_Atom_Labels.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Centroid_Angles.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "geometry/Tabrix_Distances.hpp"
#include "geometry/Tabrix_Matrix_Product.hpp"
#include "geometry/Tabrix_Niggli.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "help/Tabrix_Command_Line_Help.hpp"
#include "help/Tabrix_HTML_Guide.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "help/Tabrix_News.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "physdata/Tabrix_Absorption.hpp"
#include "physdata/Tabrix_Crystal_Features.hpp"
#include "physdata/Tabrix_Data_Tables.hpp"
#include "physdata/Tabrix_Element_Features.hpp"
#include "physdata/Tabrix_Ion_Data.hpp"
#include "physdata/Tabrix_Radiation_Features.hpp"
#include "physdata/Tabrix_Reflection_List.hpp"
#include "physdata/Tabrix_Write_SG.hpp"
#include "readers/Tabrix_Nreport.hpp"
#include "readers/Tabrix_PCR_CEL_Readers.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"
#include "reflections/Tabrix_Cell_Axis_Tests.hpp"
#include "reflections/Tabrix_Completeness.hpp"
#include "reflections/Tabrix_Extinction_Search.hpp"
#include "reflections/Tabrix_FCF.hpp"
#include "reflections/Tabrix_Obverse_Reverse.hpp"
#include "reflections/Tabrix_Reflection_Searches.hpp"
#include "reflections/Tabrix_Reflection_Shells.hpp"
#include "reflections/Tabrix_Rint_Merge.hpp"
#include "reflections/Tabrix_Space_Group_Search.hpp"
#include "report/Tabrix_Report_Body.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_ADP.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Atom_Lists.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Predefined_Transformations.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"
#include "symmetry/Tabrix_Space_Group_List.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"
#include "symmetry/Tabrix_Star_K.hpp"
#include "symmetry/Tabrix_Supercell.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// The reference is bound once, while this translation unit's statics are initialised, and having
// internal linkage it is private to this unit. It refers to the shared object itself, not a copy,
// so a space group or atom list taken by one keyword is what condition() and the operations see
// for the next.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes

namespace Tabrix_Executor {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RK = Tabrix_Request_Keywords;

// What must hold for a group to act.
enum class When {
  // Each value names one test in condition(). Own asks whether the row's request was recorded,
  // Count whether its list holds entries, and the joined names ask for all their parts at once. A
  // new value needs its own case there, since a value without one reaches the final return false
  // and the keyword then does nothing, without a message.
  Always, Atoms, Qvec_And_Group, Supercell_And_Atoms, Formula, Own, Expert, Count, Count_And_Cell, Count_And_Own,
  Count_Cell_Group, Own_Cell_Group, Own_Dist_Cell, Atoms_And_Group, Space_Group, Size, Wave, Z, Pattern, Command
};
// What a group does: one of the operations built here, or a refusal naming the operation.
enum class Act {
  // The order of the values carries no meaning, because they are compared just by name. An act is
  // carried out by one of the two switches of run_keyword_interactive or by one of the three run_
  // helpers above it. A value added here and used in a row, but handled in none of them, ends in
  // refuse().
  Refuse, Expert_On, User_On, Help, About, Expert_List, Version, Keys, Laue, Rules, Pause, Create_Solve, Atom_List, Site_Info, Reference, System, UB, Settings, Web, Update, Edit, News, Html_Guide, Therm, Diag, SG_Info, Matrix, Inside, Translation, Apply_Op, Write_Sym_Op, List_Matr, Triclinic, Monoclinic, Twin_Hexa, Twin_Pseudo_Hexa, Permut, Rhomb_Hex, Hex_Rhomb, Star_K, Supercell, List_SG, Angles, Distances, Difference, Conversion, Connectivity, Centroid, Direct_Angle, Reciprocal_Angle, Plane, Niggli, Matmul,
  // the reflection file
  Read_File, Sort_Hkl, Shell_Hkl,
  // the reflection analyses
  Search_Exti, Hkl_List, Search_Spgr, Search_Mono, Search_Tetra, Find_Hkl, Equiv_Hkl, Hkl_Pos, Hkl_Neg, Hkl_Absent,
  Rint, Merge, Friedel, Fcf_File, Hkl_Diff, Obv_Rev,
  // element, ion and scattering data
  Mendel, Shannon, Mag, Data,
  // the radiation, crystal-data and space-group writers
  Write_Wave, Write_Beam, Write_Device, X_Wave, Write_Qvec, Write_Supercell, Write_Z, Molecular, Write_SG,
  // the reflection lists and the pattern
  Gen_Hkl, Pattern,
  // physical data
  Absorption,
  // the structure files
  Read_Cif,
  // the structural report of an archive CIF
  Report,
  // the control-file, cell, TIDY and faces files read and written
  Create_Ace, Create_Cel, Create_Svz, Create_Pcr, Read_Cel, Read_Faces, Read_Pcr, Read_Tidy,
  // the diffractometer's experiment file
  P4P,
  // the data-collection sections of the CIF
  Write_Ref,
  // the writers of files for other programs
  Create_Ins, Sir, Create_Qvl, Create_Tidy,
  // the SHELX file and the diffractometer report
  Read_Ins, Read_Nreport
};

// One row of the keyword table: the spellings that mean the same thing, the test to pass and the
// operation to run. The texts are views that own nothing. They are valid because the rows are
// filled from string literals, so a row must not be given text from a temporary string.
struct Group {
  // A typed keyword must equal one of these spellings completely and in the same case. Prefixes
  // are not tried, so DIST and DIST_ can lead to different rows, and a form that starts with & has
  // to be listed separately.
  std::vector<std::string_view> forms;
  // Tested just for acts that the first switch of run_keyword_interactive leaves over. The acts
  // handled in that switch return before condition() is called.
  When when;
  // Several rows may share one act and differ in operation or request. The conversions from STL to
  // TWO_THETA are one act, told apart by request, and the DATA_ rows are one act, told apart by
  // operation.
  Act act;
  std::string_view operation;  // for a refusal: what would run; for the element tables: the table kind
  // Left empty when the row depends on no recorded request. Besides feeding condition(), it
  // decides the answer of answers_without_arguments() and selects the table kind in
  // conversion_kind(), so changing a name here affects all three.
  std::string_view request;    // the request (canonical name) of "own flag" and of the counted lists
};

// The table is built on the first call and then kept until the program ends. It is returned by
// reference and is const, so the row pointers handed out by group_of() stay valid for the whole
// session. Returning it by value would leave those pointers dangling.
const std::vector<Group>& groups() {
  // Each row follows the member order of Group: forms, when, act, operation, request. The last two
  // have the same type, so swapping them still compiles but changes the behaviour. The search
  // takes the first row that holds a spelling, so a spelling repeated in a later row would have no
  // effect there.
  static const std::vector<Group> table = {
      {{"EXPERT_MODE", "EXPERT"}, When::Always, Act::Expert_On, "", ""},
      {{"USER_MODE", "USER"}, When::Always, Act::User_On, "", ""},
      {{"APPLY_OP", "APPLY_SYMMETRY_OPERATOR", "APPLY_SYM_OP", "APPLY_SYMOP"}, When::Atoms, Act::Apply_Op, "", ""},
      {{"STAR_K"}, When::Qvec_And_Group, Act::Star_K, "", ""},
      {{"SUPERCELL"}, When::Supercell_And_Atoms, Act::Supercell, "", ""},
      {{"CREATE_ACE"}, When::Always, Act::Create_Ace, "", ""},
      {{"CREATE_CEL"}, When::Always, Act::Create_Cel, "", ""},
      {{"CREATE_QVL"}, When::Always, Act::Create_Qvl, "", ""},
      {{"CREATE_SVZ"}, When::Always, Act::Create_Svz, "", ""},
      {{"CREATE_INS"}, When::Always, Act::Create_Ins, "", ""},
      {{"CREATE_PCR"}, When::Always, Act::Create_Pcr, "", ""},
      {{"CREATE_SOLVE", "CREATE_TO_SOLVE", "CREATE_FILES_TO_SOLVE", "SOLVE"}, When::Always, Act::Create_Solve,
       "the input files of the structure solution", ""},
      {{"CREATE_TIDY", "CREATE_TIDY_FILE", "CREATE_TIDY_INPUT_FILE"}, When::Always, Act::Create_Tidy, "", ""},
      {{"NIGGLI", "NIGGLI_CELL"}, When::Own, Act::Niggli, "", "NIGGLI"},
      {{"EDIT"}, When::Own, Act::Edit, "", "EDIT"},
      {{"INSIDE"}, When::Atoms, Act::Inside, "", ""},
      {{"HEADER", "HEAD"}, When::Always, Act::About, "", ""},
      {{"HELP", "MAN"}, When::Always, Act::Help, "", ""},
      {{"HELP_EXPERT", "MAN_EXPERT"}, When::Expert, Act::Expert_List, "", ""},
      {{"&HELP_EXPERT", "&MAN_EXPERT"}, When::Always, Act::Expert_List, "", ""},
      {{"KEY", "KEYS", "LST_KEYS", "LIST_KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"}, When::Always, Act::Keys, "", ""},
      {{"LST_ATOMS", "LIST_ATOMS", "ATOM_LST", "ATOM_LIST", "LIST_ATOM_LIST", "WRITE_ATOMS", "WRITE_ATMS",
        "WRITE_ADP", "WRITE_UIJ"},
       When::Always, Act::Atom_List, "the atom list", ""},
      {{"LST_LAUE", "LIST_LAUE", "LST_LAUE_CLASS", "LIST_LAUE_CLASS"}, When::Always, Act::Laue, "", ""},
      {{"LST_MAT", "LST_MATR", "LST_MATRIX", "LIST_MAT", "LIST_MATR", "LIST_MATRIX", "LIST_TRANSFORMATION_MATRIX",
        "MAT_LST", "MAT_LIST", "MATR_LST", "MATR_LIST"},
       When::Always, Act::List_Matr, "", ""},
      {{"LST_SG", "LIST_SG", "LSPGR", "LIST_SPACE_GROUPS"}, When::Always, Act::List_SG, "", ""},
      {{"WRITE_SYM_OP", "WRITE_SYMM_OP", "WRITE_SYM", "WRITE_SYMM", "WRITE_SYMMETRY_OPERATORS", "WRITE_SYMOP"},
       When::Own, Act::Write_Sym_Op, "", "WRITE_SYM_OP"},
      {{"MAN_HTML", "HTML_MAN", "HTML"}, When::Always, Act::Html_Guide, "", ""},
      {{"MATMUL"}, When::Always, Act::Matmul, "", ""},
      {{"MAT", "MATR", "MATRIX", "USER_MAT", "USER_MATR", "USER_MATRIX"}, When::Own, Act::Matrix, "", "MATR"},
      {{"UB_MAT", "UB_MATRIX"}, When::Own, Act::UB, "", "UB_MATRIX"},
      {{"DIAG", "DIAG_MAT", "DIAG_MATR", "DIAG_MATRIX"}, When::Own, Act::Diag, "", "DIAG_MAT"},
      {{"NEWS"}, When::Always, Act::News, "", ""},
      {{"P4P", "READ_P4P"}, When::Own, Act::P4P, "", "P4P"},
      {{"REPORT", "CREATE_REPORT"}, When::Always, Act::Report, "", ""},
      {{"SETTING", "SETTINGS"}, When::Always, Act::Settings, "", ""},
      {{"MU", "CALC_MU", "MU_CALC", "ABSORPTION", "ABSORPTION_CALC", "CALC_ABSORPTION"}, When::Own, Act::Absorption,
       "", "ABSORPTION"},
      {{"SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS"}, When::Atoms_And_Group, Act::Site_Info,
       "the site information", ""},
      {{"TRANSLATION", "TRANS", "TRANSLATE", "MOVE"}, When::Atoms, Act::Translation, "", ""},
      {{"THERM", "THERMAL", "ADP", "THERM_SHELX", "THERMAL_SHELX", "ADP_SHELX", "THERM_SHELXL", "THERMAL_SHELXL",
        "ADP_SHELXL"},
       When::Own, Act::Therm, "", "THERM"},
      {{"GEN_HKL", "GENERATE_HKL", "GENERATE_HKL_LIST"}, When::Own, Act::Gen_Hkl, "", "GEN_HKL"},
      {{"PDP", "PATTERN", "PAT", "&PDP", "&PATTERN", "PDP_CU", "PATTERN_CU", "&PDP_CU", "&PATTERN_CU"},
       When::Pattern, Act::Pattern, "", "GEN_HKL"},
      {{"ANG", "ANGLE"}, When::Count_And_Cell, Act::Angles, "", "ANG"},
      {{"DIST", "DISTANCE", "ATOMIC_DISTANCE"}, When::Count_And_Cell, Act::Distances, "", "DIST"},
      {{"DIFF", "DIFFERENCE", "DIFF_CALC", "DIFFERENCE_CALCULATION"}, When::Count_And_Own, Act::Difference, "",
       "DIFF"},
      {{"DIST_", "DIST_X", "DIST_MULT"}, When::Own_Dist_Cell, Act::Distances, "", "DIST_X"},
      {{"DIST_PLUS", "DIST_+"}, When::Own_Dist_Cell, Act::Distances, "", "DIST_PLUS"},
      {{"DIST_DHA", "DHA", "POS_H", "CALC_POS_H"}, When::Own_Dist_Cell, Act::Distances, "", "DIST_DHA"},
      {{"CONN", "CONNECT", "CONNECTIVITY"}, When::Own_Cell_Group, Act::Connectivity, "", "CONN"},
      {{"BARY", "CENTROID"}, When::Count_And_Own, Act::Centroid, "", "BARY"},
      {{"DIR_ANG", "DIRANG", "DIRECT_ANGLE"}, When::Count_And_Own, Act::Direct_Angle, "", "DIR_ANG"},
      {{"REC_ANG", "RECANG", "RECIPROCAL_ANGLE"}, When::Count_And_Own, Act::Reciprocal_Angle, "", "REC_ANG"},
      {{"PLANE", "PLAN"}, When::Count_And_Own, Act::Plane, "", "PLANE"},
      {{"STL", "STL_HKL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"}, When::Count, Act::Conversion, "", "STL"},
      {{"D_HKL", "DHKL"}, When::Count, Act::Conversion, "", "D_HKL"},
      {{"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"}, When::Count, Act::Conversion, "",
       "D_STAR"},
      {{"Q_HKL", "QHKL"}, When::Count, Act::Conversion, "", "Q_HKL"},
      {{"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"}, When::Count, Act::Conversion, "", "THETA"},
      {{"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA", "TWO_THETA_HKL"}, When::Count, Act::Conversion,
       "", "TWO_THETA"},
      {{"FILE", "FIC", "&FIC", "FSD", "&FSD", "SVZ", "&SVZ", "FIT", "&FIT", "READ_HKL"}, When::Own, Act::Read_File,
       "the reading of the reflection file", "FILE"},
      {{"FCF_FILE", "FILE_FCF", "READ_FCF"}, When::Own, Act::Fcf_File, "", "FCF_FILE"},
      {{"HKL_DIFF", "DIFF_HKL"}, When::Own, Act::Hkl_Diff, "", "HKL_DIFF"},
      {{"SEARCH_EXTI", "FIND_EXTI"}, When::Always, Act::Search_Exti, "", ""},
      {{"SEARCH_SPGR", "SEARCH_SPACE_GROUP", "SEARCH_GROUP", "CHECK_SPGR", "CHECK_SPACE_GROUP", "ABSENTA", "S_G",
        "&S_G", "GSG", "&GSG", "SSG", "&SSG", "SGG", "&SGG"},
       When::Own, Act::Search_Spgr, "", "SEARCH_SPGR"},
      {{"SEARCH_MONO", "SEARCH_MONOCLINIC", "SEARCH_MONO_ANGLE", "SEARCH_MONOCLINIC_ANGLE", "GET_MONO",
        "GET_MONOCLINIC", "GET_MONO_ANGLE", "GET_MONOCLINIC_ANGLE"},
       When::Always, Act::Search_Mono, "", ""},
      {{"SEARCH_TETRA", "SEARCH_TETRAGONAL", "GET_TETRA", "GET_TETRAGONAL"}, When::Always, Act::Search_Tetra, "", ""},
      {{"FIND_HKL", "SEARCH_HKL"}, When::Own, Act::Find_Hkl, "", "FIND_HKL"},
      {{"EQUIV", "EQUIV_HKL"}, When::Own, Act::Equiv_Hkl, "", "EQUIV_HKL"},
      {{"FIND_HKL_LIST", "FIND_HKL_LST", "EXTRACT_HKL_LIST", "EXTRACT_HKL_LST"}, When::Count, Act::Hkl_List, "",
       "FIND_HKL_LIST"},
      {{"LIST_EXTI", "LIST_EXTI_RULE", "LST_EXTI", "LST_EXTI_RULE"}, When::Always, Act::Rules, "", ""},
      {{"HKL_POS", "POS_HKL", "HKL_POSITIVE", "POSITIVE_HKL"}, When::Own, Act::Hkl_Pos, "", "HKL_POS"},
      {{"HKL_NEG", "NEG_HKL", "HKL_NEGATIVE", "NEGATIVE_HKL"}, When::Own, Act::Hkl_Neg, "", "HKL_NEG"},
      {{"ABSENT_HKL", "HKL_ABSENT"}, When::Own, Act::Hkl_Absent, "", "ABSENT_HKL"},
      {{"RINT", "R_INT"}, When::Always, Act::Rint, "", ""},
      {{"MERGE"}, When::Always, Act::Merge, "", ""},
      {{"FRIEDEL", "FRIEDEL_PAIRS"}, When::Always, Act::Friedel, "", ""},
      {{"SHELL", "SD7", "&SD7", "ST25", "&ST25"}, When::Count, Act::Shell_Hkl, "the reflections by shells", "SHELL"},
      {{"SORT"}, When::Count, Act::Sort_Hkl, "the sorted reflections", "SORT"},
      {{"OBV_REV", "OBVERSE_REVERSE", "TWIN_OBVERSE_REVERSE", "TWIN_OBV_REV", "TWINNING_OBVERSE_REVERSE",
        "TWINNING_OBV_REV"},
       When::Always, Act::Obv_Rev, "", ""},
      {{"TRICLINIC", "TRICL"}, When::Always, Act::Triclinic, "", ""},
      {{"MONOCLINIC", "MONOC", "MONOCL"}, When::Always, Act::Monoclinic, "", ""},
      {{"HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXA", "TWIN_HEXAGONAL",
        "TWINNING_HEXA", "TWINNING_HEXAGONAL"},
       When::Always, Act::Twin_Hexa, "", ""},
      {{"TWIN_PSEUDO_HEXA"}, When::Always, Act::Twin_Pseudo_Hexa, "", ""},
      {{"PAUSE"}, When::Always, Act::Pause, "", ""},
      {{"PERMUT", "PERMUTATION", "PERMUT_ABC", "PERMUTATION_ABC"}, When::Always, Act::Permut, "", ""},
      {{"RHOMB_HEX", "RHOMB_HEXA", "RHOMB_TO_HEX", "RHOMB_TO_HEXA"}, When::Always, Act::Rhomb_Hex, "", ""},
      {{"HEX_RHOMB", "HEXA_RHOMB", "HEX_TO_RHOMB", "HEXA_TO_RHOMB"}, When::Always, Act::Hex_Rhomb, "", ""},
      {{"SYST", "CMD", "COMMAND", "DOS", "DOS_COMMAND", "DIR"}, When::Command, Act::System, "", "SYST"},
      {{"SG_ALL", "SP_ALL", "SG_INFO", "SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO", "SG_EXTI", "SP_EXTI",
        "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS", "SG_SUB", "SG_SUBGROUP"},
       When::Space_Group, Act::SG_Info, "", ""},
      {{"MENDEL"}, When::Count, Act::Mendel, "", "MENDEL"},
      {{"SHAN", "SHANNON"}, When::Always, Act::Shannon, "", ""},
      {{"MAG", "MAGNETIC", "MAGNETISM"}, When::Always, Act::Mag, "", ""},
      {{"DATA_NEUTRONS", "NEUTRONS_DATA", "DATA_NEUTRON", "NEUTRON_DATA"}, When::Always, Act::Data, "neutrons", ""},
      {{"DATA_XRAYS", "XRAYS_DATA", "DATA_XRAY", "XRAY_DATA"}, When::Always, Act::Data, "xrays", ""},
      {{"DATA_DENSITY", "DENSITY_DATA", "DATA_ATOMIC_DENSITY", "ATOMIC_DENSITY"}, When::Always, Act::Data, "density",
       ""},
      {{"DATA_WEIGHT", "WEIGHT_DATA", "DATA_ATOMIC_WEIGHT", "ATOMIC_WEIGHT"}, When::Always, Act::Data, "weight", ""},
      {{"DATA_RADIUS", "RADIUS_DATA", "DATA_ATOMIC_RADIUS", "ATOMIC_RADIUS"}, When::Always, Act::Data, "radius", ""},
      {{"WEB", "INTERNET"}, When::Own, Act::Web, "", "WEB"},
      {{"UPDATE", "DOWNLOAD"}, When::Own, Act::Update, "", "UPDATE"},
      {{"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM", "OUTPUT_CHEMICAL_FORMULA",
        "OUTPUT_MOLECULE"},
       When::Formula, Act::Molecular, "", ""},
      {{"WRITE_QVEC", "OUTPUT_QVEC"}, When::Own, Act::Write_Qvec, "", "WRITE_QVEC"},
      {{"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"}, When::Own, Act::Write_Supercell, "", "WRITE_SUPERCELL"},
      {{"WRITE_SG", "WRITE_SPACE_GROUP"}, When::Space_Group, Act::Write_SG, "", ""},
      {{"WRITE_WAVE", "OUTPUT_WAVE"}, When::Wave, Act::Write_Wave, "", ""},
      {{"WRITE_Z", "WRITE_ZUNIT"}, When::Z, Act::Write_Z, "", ""},
      {{"WRITE_DEVICE", "OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO",
        "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"},
       When::Always, Act::Write_Device, "", ""},
      {{"WRITE_BEAM", "WRITE_INCIDENT_BEAM", "OUTPUT_BEAM", "OUTPUT_INCIDENT_BEAM"}, When::Always, Act::Write_Beam,
       "", ""},
      {{"REF_KCCD", "KCCD", "REF_APEX", "REF_APEXII", "WRITE_APEX", "WRITE_APEXII", "APEX", "APEXII", "REF_D8V_CU",
        "REF_D8V_MO", "REF_EVAL", "REF_EVALCCD", "WRITE_EVAL", "WRITE_EVALCCD", "EVAL", "EVALCCD", "REF_DENZO",
        "WRITE_DENZO", "DENZO", "REF_SADABS", "REF_SAD", "SADABS", "REF_ABS_CRYSALIS", "REF_X2S", "REF_SMART_X2S",
        "REF_SUPERNOVA", "REF_XCALIBUR"},
       When::Always, Act::Write_Ref, "", ""},
      {{"READ_NREPORT", "READ_NREPORT_HTML", "READ_HTMLREPORT"}, When::Own, Act::Read_Nreport, "", "READ_NREPORT"},
      {{"READ_CEL", "READ_CEL_FILE", "READ_POWDERCELL"}, When::Own, Act::Read_Cel, "", "READ_CEL"},
      {{"READ_CIF", "READ_CIF_FILE", "CIF_FILE"}, When::Own, Act::Read_Cif, "", "READ_CIF"},
      {{"READ_FACES", "FACES"}, When::Own, Act::Read_Faces, "", "READ_FACES"},
      {{"READ_INS", "READ_INS_FILE", "INS_FILE"}, When::Own, Act::Read_Ins, "", "READ_INS"},
      {{"READ_PCR", "READ_PCR_FILE", "PCR_FILE"}, When::Own, Act::Read_Pcr, "", "READ_PCR"},
      {{"READ_TIDY_OUT"}, When::Own, Act::Read_Tidy, "", "READ_TIDY_OUT"},
      {{"SIR", "SIR97"}, When::Own, Act::Sir, "", "SIR"},
      {{"VER", "VERSION"}, When::Own, Act::Version, "", "VERSION"},
      {{"XRAYS_WAVELENGTH", "X_WAVE"}, When::Own, Act::X_Wave, "", "X_WAVE"},
  };
  return table;
}

// Goes through the rows in order and returns a pointer into the static table, or nullptr for an
// unknown word. The caller does not own the row and need not keep the keyword text alive to use
// it.
const Group* group_of(std::string_view keyword) {
  for (const Group& g : groups()) {
    // The comparison is exact, so the caller has to pass the word already trimmed and in upper
    // case, as the forms are written.
    if (std::find(g.forms.begin(), g.forms.end(), keyword) != g.forms.end()) return &g;
  }
  return nullptr;
}

using Tabrix_Request_Keywords::requested;

// The number of entries a request holds, for the lists whose arguments this build reads.
int request_count(std::string_view request) {
  // The name is tried in stages: four lists are answered here directly, then the value requests
  // are asked, and what they do not know goes to the geometry requests. condition() calls this for
  // every row it tests, also with an empty name, so the last stage has to accept names that belong
  // to no list.
  const RK::Request_Data& r = RK::requests;
  if (request == "SHELL") return r.shell_list.count;
  if (request == "SORT") return r.sort_list.count;
  if (request == "MENDEL") return r.mendel_count;
  // This request has no list to count, so the logical result becomes 1 or 0. It is 1 when the
  // request is recorded and a rule other than 0 was chosen. A recorded request with rule 0
  // therefore counts as empty and the keyword does nothing.
  if (request == "FIND_HKL_LIST") return requested(request) && Tabrix_Search_Requests::search_requests.rule.rule != 0;
  // A negative result means that the name is not one of the value requests, and the geometry
  // requests are asked next. Zero is a real answer, an empty list, and must end the search here.
  // Testing n > 0 instead would pass an empty value list on to the geometry requests.
  if (const int n = Tabrix_Value_Requests::value_count(request); n >= 0) return n;
  return Tabrix_Geometry_Requests::request_count(request);
}

// Decides whether a row may act, from the state left by earlier keywords and by the values of this
// one. It reads the state and writes no message, so the caller cannot tell which part of a joined
// test failed.
bool condition(const Group& g) {
  // Taken by reference, since the crystal data include the atom list and this runs for each
  // keyword that reaches the test.
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Keyword_Writes::crystal_data;
  const bool cell = Tabrix_Cell::cell_known, group = d.space_group_defined, atoms = !d.atoms.empty();
  // The empty name is sorted out first, so requested() is asked just about rows that do have a
  // request. For a row without one, own is false, and such a row must not use a test that needs
  // it.
  const bool own = !g.request.empty() && requested(g.request);
  // Worked out for every row, even where the test does not use it. Any value other than 0 counts
  // as true.
  const bool count = request_count(g.request) != 0;
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // When value that was added without a test.
  switch (g.when) {
    case When::Always: return true;
    case When::Atoms: return atoms;
    case When::Qvec_And_Group: return d.QVEC_defined && group;
    case When::Supercell_And_Atoms: return d.SUPERCELL_defined && atoms;
    // One source of the composition is enough, whether it came as SFAC, CONT or CHEM.
    case When::Formula: return d.SFAC_defined || d.CONT_defined || d.CHEM_defined;
    case When::Own: return own;
    case When::Expert: return Tabrix_Settings::session.expert_mode;
    case When::Count: return count;
    case When::Count_And_Cell: return count && cell;
    // Both parts are needed here: entries in the list and the request itself recorded. For ANG and
    // DIST, which use Count_And_Cell, the recorded request is not asked for, but a cell is.
    case When::Count_And_Own: return count && own;
    case When::Count_Cell_Group: return count && cell && group;
    case When::Own_Cell_Group: return own && cell && group;
    // The variants of the distance calculation have their own request flag but no list of their
    // own. Their entries are those of DIST, so the count is asked under that name and not under
    // g.request. With DIST_DHA recorded and the DIST list empty, the result is false.
    case When::Own_Dist_Cell: return own && Tabrix_Geometry_Requests::request_count("DIST") != 0 && cell;
    case When::Atoms_And_Group: return atoms && group;
    case When::Space_Group: return group;
    case When::Size: return d.size_defined;
    case When::Wave: return d.wavelength_defined;
    case When::Z: return d.Z_defined;
    // A pattern is calculated from the settings of the reflection generation, so GEN_HKL must have
    // been recorded, whichever of the PDP or PATTERN spellings was typed.
    case When::Pattern: return requested("GEN_HKL");
    case When::Command: return own;
  }
  // Reached by a When value that has no case above. Answering false keeps the operation from
  // running on data that nobody checked.
  return false;
}

// The table kind of a conversion list by its request name.
std::string_view conversion_kind(std::string_view request) {
  // The table kinds are spelled differently from the request names, mostly by dropping the
  // underscore. Typing 2TH finds the row whose request is TWO_THETA, and that gives 2THETA here.
  // STL and THETA have the same name on both sides and fall through to the last return unchanged.
  if (request == "D_HKL") return "DHKL";
  if (request == "D_STAR") return "DSTAR";
  if (request == "Q_HKL") return "QHKL";
  if (request == "TWO_THETA") return "2THETA";
  // The view returned is the one passed in, so it lives as long as the caller's text. The caller
  // passes the request of a table row, which lasts for the whole session.
  return request;
}

// The reflection analyses at the prompt; false for an act that is not one of them.
bool run_reflection_analysis(Act act) {
  namespace RS = Tabrix_Reflection_Searches;
  // The true of each case says that the act belongs here and has been called, not that the
  // analysis found anything. run_keyword_interactive relies on this to decide whether to look
  // further.
  switch (act) {
    case Act::Search_Exti: Tabrix_Extinction_Search::search_exti(); return true;
    // condition() has already made sure that a rule other than 0 is chosen, through the
    // FIND_HKL_LIST entry of request_count().
    case Act::Hkl_List: Tabrix_Extinction_Search::search_HKL_list(); return true;
    case Act::Search_Spgr: Tabrix_Space_Group_Search::search_SPGR("out"); return true;
    case Act::Search_Mono: Tabrix_Cell_Axis_Tests::search_monoclinic_angle(); return true;
    case Act::Search_Tetra: Tabrix_Cell_Axis_Tests::search_tetragonal_axis(); return true;
    case Act::Find_Hkl: RS::search_hkl(); return true;
    case Act::Equiv_Hkl: RS::search_HKL_equiv(); return true;
    // The three searches on F2 share one routine, and the word passed selects positive, negative
    // or absent reflections. The words have to match what search_hkl_F2 compares with, since a
    // misspelled one is not noticed by the compiler.
    case Act::Hkl_Pos: RS::search_hkl_F2("POS"); return true;
    case Act::Hkl_Neg: RS::search_hkl_F2("NEG"); return true;
    case Act::Hkl_Absent: RS::search_hkl_F2("ABSENT"); return true;
    // RINT and MERGE run the same routine and differ just in its first argument, so a change to
    // that routine affects both keywords.
    case Act::Rint: Tabrix_Rint_Merge::calcul_global_Rint("", "out"); return true;
    case Act::Merge: Tabrix_Rint_Merge::calcul_global_Rint("merge", "out"); return true;
    case Act::Friedel: Tabrix_Completeness::get_Friedel_pairs_number(); return true;
    // The reflection arrays are allocated before the file is read, in the same order as for
    // Read_File. Reading first would leave the reader without prepared arrays.
    case Act::Fcf_File:
      Tabrix_Data_Stores::allocate_HKL_arrays();
      Tabrix_FCF::READ_FCF_FILE();
      return true;
    case Act::Hkl_Diff: Tabrix_FCF::create_HKL_diff_file(); return true;
    // The choice was stored with the request when the keyword's values were taken, so that step
    // has to come before this call.
    case Act::Obv_Rev: Tabrix_Obverse_Reverse::twin_obverse_reverse(RK::requests.obv_rev_choice); return true;
    // False passes the act on to the next helper and does not mean an error.
    default: return false;
  }
}

// The radiation, crystal-data and space-group writers at the prompt; false for an act that is not one of them.
bool run_feature_writer(Act act) {
  namespace RF = Tabrix_Radiation_Features;
  namespace CF = Tabrix_Crystal_Features;
  // Works by the same agreement as run_reflection_analysis: true for an act that was carried out
  // here, false for one that belongs elsewhere. The tests for a known wavelength, Z, formula or
  // space group were made in condition() and are not repeated.
  switch (act) {
    case Act::Write_Wave: RF::write_wave_features(); return true;
    case Act::Write_Beam: RF::write_beam_features(); return true;
    case Act::Write_Device: RF::write_device_features(); return true;
    case Act::X_Wave: RF::write_xrays_wavelength(); return true;
    case Act::Write_Qvec: CF::write_QVEC(); return true;
    case Act::Write_Supercell: CF::write_SUPERCELL(); return true;
    case Act::Write_Z: CF::write_Zunit_features(); return true;
    case Act::Molecular: CF::write_molecular_features(); return true;
    // The symbol is read at the moment of the call, so it is that of the latest space group given.
    // The row asks for When::Space_Group, which means a group is defined by the time this runs.
    case Act::Write_SG:
      Tabrix_Write_SG::write_current_space_group(Tabrix_Crystal_Data::Keyword_Writes::crystal_data.current_space_group_symbol);
      return true;
    default: return false;
  }
}

// The structure files read and written at the prompt; false for an act that is not one of them.
bool run_structure_file(Act act) {
  // The input file names were stored here when the keyword's values were taken. The reference
  // avoids copying them and shows the names of the latest request.
  const Tabrix_Output_Requests::Output_Requests& r = Tabrix_Output_Requests::output_requests;
  switch (act) {
    case Act::Create_Ace: Tabrix_Cell_Files::CREATE_ACE_FROM_CIF(); return true;
    case Act::Create_Cel: Tabrix_Cell_Files::CREATE_CEL_FROM_CIF(); return true;
    case Act::Create_Svz: Tabrix_SVZ_Writer::run_create_svz(); return true;
    case Act::Create_Pcr: Tabrix_PCR_Writer::run_create_PCR(); return true;
    case Act::Read_Cel:
      // The file is read whatever the switch says, because the reading stands first in the test.
      // The CIF for PYMOL is written just when the reading succeeded and the switch is on, so a
      // failed reading does not produce a CIF from older data. Exchanging the two operands would
      // skip the reading whenever the switch is off.
      if (Tabrix_PCR_CEL_Readers::run_read_CEL(r.CEL_input_name) && Tabrix_Settings::switches.create_CIF_PYMOL) {
        Tabrix_Structure_CIF::write_CIF_PYMOL_file(r.CEL_input_name, "cel");
      }
      // True is returned after a failed reading too. False would mean that the act is not handled
      // here, and the user would then get the refusal that the operation is not available.
      return true;
    case Act::Read_Pcr:
      // The same order as for the CEL file: read first, then the optional CIF. The last argument
      // of the writer names the kind of file the structure came from.
      if (Tabrix_PCR_CEL_Readers::run_read_PCR(r.PCR_input_name) && Tabrix_Settings::switches.create_CIF_PYMOL) {
        Tabrix_Structure_CIF::write_CIF_PYMOL_file(r.PCR_input_name, "pcr");
      }
      return true;
    // The faces and TIDY readers have no CIF for PYMOL after them, so the create_CIF_PYMOL switch
    // is not looked at for these two.
    case Act::Read_Faces: Tabrix_TIDY_Faces_Readers::run_read_faces(r.FACES_input_name); return true;
    case Act::Read_Tidy: Tabrix_TIDY_Faces_Readers::run_read_TIDY_out(r.TIDY_out_input_name); return true;
    default: return false;
  }
}

// Builds the text from the row's operation and the word as typed. An operation "the atom list"
// with the keyword LIST_ATOMS would give "the atom list (LIST_ATOMS)". A new row that is to be
// refused therefore needs its operation text filled, or just the bracketed keyword appears.
void refuse(const Group& g, std::string_view keyword) {
  Tabrix_Screen::not_available(std::string(g.operation).append(" (").append(keyword).append(")"));
}

}  // namespace

// Tells whether a keyword may be run as typed, with no values after it. Nothing is run and no
// state is tested, so true does not promise that condition() will hold later.
bool answers_without_arguments(std::string_view keyword) {
  // The trimmed text is a temporary that ends with this statement. The pointer remains good
  // because it refers to the table row and not to that text.
  const Group* g = group_of(vx::rt::trim(keyword));
  if (g == nullptr) return false;
  // A row without a request has nothing to record and is accepted at once, as with HELP or PAUSE.
  // Otherwise the request's canonical name is looked up and not the spelling typed, so CALC_MU is
  // judged as ABSORPTION.
  return g->request.empty() || Tabrix_Request_Dispatch::is_request_keyword(g->request);
}

// Fills the reference table before reading it, so the list can be asked for at any point of the
// session, without an earlier keyword having prepared it.
void write_Laue_classes() {
  Tabrix_Reference_Tables::set_Laue_class_table();
  write_info("          Crystal system           Laue class");
  write_info("");
  // Counts from 1 because n is also the number shown, and takes n - 1 for the zero-based table.
  // The table must hold at least 14 entries, as the index is not checked.
  for (int n = 1; n <= 14; ++n) {
    // The two-character field keeps the brackets aligned: class 3 is shown as [ 3] and class 12 as
    // [12].
    write_info(std::string("   [").append(vx::rt::sformat("(i2)", n)).append("]   ")
                   .append(vx::rt::trim(Tabrix_Reference_Tables::Laue_class_table[static_cast<std::size_t>(n - 1)])));
  }
}

// Lists the extinction rules with their numbers. As with the Laue classes, the table is set first
// and the bound of the loop has to agree with its length.
void list_exti_rule() {
  Tabrix_Reference_Tables::set_HKL_rules_table();
  // The limit of 33 is written out here, so rules added to HKL_rules_table are not listed until it
  // is raised. A shorter table would be read past its end.
  for (int n = 1; n <= 33; ++n) {
    const std::string& text = Tabrix_Reference_Tables::HKL_rules_table[static_cast<std::size_t>(n - 1)];
    // The number takes four characters in both branches, which keeps the rule texts in one column:
    // rule 7 gives two blanks and #7, rule 12 gives one blank and #12. From 100 on, the two-digit
    // format would no longer be enough.
    const std::string number = n < 10 ? std::string("  #").append(vx::rt::sformat("(i1)", n))
                                      : std::string(" #").append(vx::rt::sformat("(i2)", n));
    write_info(vx::rt::trim(std::string(number).append(text)));
  }
}

// Holds the session until a line has been read. The whole line is dropped, so a keyword typed
// before Enter at this point is not carried out.
void pause_for_enter() {
  write_info(" Press <Enter> key to continue.");
  std::string ignored;
  // The end of the input is not a reason to wait: the next read of the session meets it too.
  vx::rt::read_line(5, ignored);
}

// Looks the word up and then passes through fixed stages: acts that need no test or give their own
// messages, condition(), the acts called directly, and last the three helpers. The first stage
// that handles the act ends the call. The keyword's values must already be stored, because the
// operations read them from the shared request data and not from arguments.
void run_keyword_interactive(std::string_view typed) {
  // An own copy is kept because the trimmed word is used again further down, for the reference
  // word of Write_Ref and for the refusal text.
  const std::string keyword = vx::rt::trim(typed);
  // The trace text is put together just at debug level 2, so normal runs do not pay for building
  // it. It comes before the lookup, which means that unknown words are traced too.
  if (Tabrix_Debug::switches.debug_level_2) {
    Tabrix_Debug::trace_routine(std::string("run_keyword_interactive (").append(keyword).append(")"));
  }
  const Group* g = group_of(keyword);
  // An unknown word is left without any message here, so a caller that wants to report it has to
  // do so itself.
  if (g == nullptr) return;
  // These acts run before condition() is asked, so the When of their rows has no influence on
  // them. An act that depends on a cell, atoms or a recorded request may be placed here just if it
  // makes that test itself.
  switch (g->act) {
    // Prints the confirmation and nothing else. The expert_mode flag that condition() reads is not
    // changed in this function.
    case Act::Expert_On: framed(" > Expert mode activated."); return;
    case Act::User_On: framed(" > User mode ON."); return;
    case Act::Help: Tabrix_Keyword_Help::write_keywords_help(); return;
    case Act::About: Tabrix_Keyword_Help::write_about(); return;
    case Act::Expert_List: Tabrix_Keyword_Help::write_expert_keywords(); return;
    case Act::Version: Tabrix_Command_Line_Help::write_version_info(); return;
    case Act::News: Tabrix_News::write_tabrix_news("screen", Tabrix_Request_Keywords::requests.news_choice); return;
    // The result is dropped on purpose, so a guide that could not be written does not end the
    // session, unlike a failed report further down.
    case Act::Html_Guide: (void)Tabrix_HTML_Guide::create_TABRIX_HTML(); return;
    // All the REF and device spellings share one row and one act, so the row cannot tell which
    // text is wanted. The word as typed is passed on instead, which makes the spelling itself
    // significant for this act.
    case Act::Write_Ref:
      Tabrix_Device_Sections::write_ref(Tabrix_Device_Sections::ref_word_of_keyword(keyword));
      return;
    case Act::Create_Solve: Tabrix_Solve_Inputs::run_create_solve(); return;
    // The test for atoms stands here and not in the table so that the user gets a message. A
    // failed condition() would end the call silently.
    case Act::Atom_List:
      if (Tabrix_Crystal_Data::Keyword_Writes::crystal_data.atoms.empty()) {
        framed(" > No input atoms !");
        return;
      }
      // The option belongs to the stored request of the atom list, so it has to be set before this
      // call when Cartesian coordinates are wanted.
      if (Tabrix_Request_Keywords::requests.atom_list.cartesian) {
        Tabrix_Atom_Lists::write_atoms_list_cart();
      } else {
        Tabrix_Atom_Lists::write_atoms_list();
      }
      return;
    // The row also names Atoms_And_Group, but the tests are made here to tell the user what is
    // missing. The space group comes first: with neither group nor atoms given, just the message
    // about the group appears.
    case Act::Site_Info: {
      const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Keyword_Writes::crystal_data;
      if (!d.space_group_defined) {
        framed("  ! No input space group !");
        return;
      }
      if (d.atoms.empty()) {
        framed("  ! No input atoms !");
        return;
      }
      const Tabrix_Value_Requests::Value_Requests& r = Tabrix_Value_Requests::value_requests;
      // If both options are set, site_PCR wins, as it is tested first. With neither set, no
      // special form is asked for.
      Tabrix_Site_Info::GET_SITE_INFO(r.site_PCR ? "pcr" : r.site_PCR_MAG ? "pcr_mag" : "");
      return;
    }
    // Every other act goes on to the condition test below.
    default: break;
  }
  // A failed test ends the call without a message. SORT with an empty list, for example, gives a
  // count of 0 and returns here. From this line on, the operations may rely on what their row's
  // When demands.
  if (!condition(*g)) return;
  // An act belongs in this switch when its call needs the row, stored options or several steps, or
  // when no helper covers its group. Every case has to return, because going on from here leads to
  // the helpers and finally to the refusal.
  switch (g->act) {
    case Act::Keys: Tabrix_Keyword_Vocabulary::keys_on_line(); return;
    case Act::Laue: write_Laue_classes(); return;
    case Act::Rules: list_exti_rule(); return;
    case Act::Pause: pause_for_enter(); return;
    case Act::Report:
      // A missing archive or a report file not written ends the session, as the command line's report does.
      if (!Tabrix_Report_Body::create_structural_report()) Tabrix_Screen::end_program(1);
      return;
    case Act::System: Tabrix_Value_Requests::run_system_request(); return;
    case Act::UB: Tabrix_Cell::write_UB_matrix(); return;
    case Act::Settings: Tabrix_Settings_Report::output_setting(); return;
    // Uses the address stored with the WEB request, whereas UPDATE takes a fixed address from the
    // settings. Both open it in the browser named in the settings.
    case Act::Web: Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, Tabrix_Output_Requests::output_requests.web_address); return;
    case Act::Update: Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, Tabrix_Settings::settings.program_download_address); return;
    case Act::Edit: Tabrix_Request_Helpers::launch_editor(); return;
    case Act::P4P: Tabrix_Import_CIF::read_P4P_and_write_P4P_CIF(); return;
    case Act::Therm: Tabrix_ADP::run_therm(); return;
    case Act::Supercell: Tabrix_Supercell::run_supercell(); return;
    case Act::Star_K: Tabrix_Star_K::star_K(); return;
    case Act::List_Matr: Tabrix_Predefined_Transformations::write_list_matrice(); return;
    case Act::List_SG: Tabrix_Space_Group_List::list_space_groups(); return;
    case Act::Centroid: Tabrix_Centroid_Angles::barycentre(); return;
    case Act::Direct_Angle: Tabrix_Centroid_Angles::calcul_vector_angle("direct"); return;
    case Act::Reciprocal_Angle: Tabrix_Centroid_Angles::calcul_vector_angle("reciprocal"); return;
    case Act::Plane: Tabrix_Centroid_Angles::plane(); return;
    // The row tests just the recorded request, so the cell is checked here before the reduction
    // starts. Without a known cell the keyword ends silently.
    case Act::Niggli:
      if (Tabrix_Cell::cell_known) Tabrix_Niggli::Niggli_cell_ORVL();
      return;
    case Act::Matmul: Tabrix_Matrix_Product::multi_matrix(); return;
    case Act::Triclinic: Tabrix_Predefined_Transformations::transf_triclinic(); return;
    case Act::Monoclinic: Tabrix_Predefined_Transformations::transf_monoclinic(); return;
    case Act::Twin_Hexa: Tabrix_Predefined_Transformations::twin_hexa(); return;
    case Act::Twin_Pseudo_Hexa: Tabrix_Predefined_Transformations::twin_pseudo_hexa(); return;
    case Act::Permut: Tabrix_Predefined_Transformations::permutation_abc(); return;
    case Act::Rhomb_Hex: Tabrix_Predefined_Transformations::trasnf_rhomb_to_hex(); return;
    case Act::Hex_Rhomb: Tabrix_Predefined_Transformations::transf_hex_to_rhomb(); return;
    case Act::Apply_Op: Tabrix_Operator_Listing::apply_symm(); return;
    // The forms exclude each other, in this order: the SHELX form wins over the one-line form if
    // both are set, and the matrix form is written when neither is.
    case Act::Write_Sym_Op:
      if (Tabrix_Value_Requests::value_requests.SHELX_form) {
        Tabrix_Operator_Listing::write_SHELX_symm_card();
      } else if (Tabrix_Value_Requests::value_requests.one_line_form) {
        Tabrix_Operator_Listing::write_symm_on_one_line();
      } else {
        Tabrix_Operator_Listing::write_symm_op_mat();
      }
      return;
    case Act::Inside: Tabrix_Atom_Coordinates::inside_unit_cell(); return;
    case Act::Translation: Tabrix_Atom_Coordinates::transl_coord(); return;
    // The matrix step has to come first, since the INS step is meant to follow a transformation.
    // Exchanging the two calls would write before the new matrix had been applied.
    case Act::Matrix:
      Tabrix_Matrix_Keyword::run_matrix_keyword(true);
      Tabrix_Transformed_INS::write_after_matrix("TRANSF");
      return;
    case Act::SG_Info: Tabrix_Space_Group_Report::SPACE_GROUP_INFO(); return;
    // The matrix is listed before it is diagonalised, so its listing stands above the result on
    // the screen.
    case Act::Diag:
      Tabrix_Matrix_Transformations::write_matrice();
      Tabrix_ADP::diag_matrice();
      return;
    case Act::Angles: Tabrix_Atom_Labels::calcul_angles(); return;
    // Four rows lead here: DIST, DIST_X, DIST_PLUS and DIST_DHA. No argument says which one was
    // typed, so the variant has to be known from the recorded requests.
    case Act::Distances: Tabrix_Distances::calcul_distances(); return;
    case Act::Difference: Tabrix_Distances::calcul_difference_vector(); return;
    case Act::Connectivity: Tabrix_Connectivity::calcul_connectivity_atom(); return;
    // Six rows share this call. The request name of the row is turned into the table kind, so DHKL
    // and D_HKL as typed both arrive as DHKL.
    case Act::Conversion: Tabrix_Reflection_Geometry::X_space_calculation(conversion_kind(g->request)); return;
    case Act::Absorption: Tabrix_Absorption::absorption_routine(); return;
    // the reflection file
    case Act::Read_File:
      // The arrays and the table of extinction rules are prepared before the file is read and
      // sorted. Moving either call after the reading would let the reading work without them.
      Tabrix_Data_Stores::allocate_HKL_arrays();
      Tabrix_Reference_Tables::set_HKL_rules_table();
      Tabrix_Reflection_Shells::READ_AND_SORT_HKL("sort", "out");
      return;
    // The same call that ends Read_File, but nothing is allocated or set up here. The row's Count
    // test has made sure that the sort list is not empty.
    case Act::Sort_Hkl: Tabrix_Reflection_Shells::READ_AND_SORT_HKL("sort", "out"); return;
    // The first argument is the sole difference from SORT, so both keywords depend on the same
    // routine.
    case Act::Shell_Hkl: Tabrix_Reflection_Shells::READ_AND_SORT_HKL("shell", "out"); return;
    // element, ion and scattering data
    case Act::Mendel: Tabrix_Element_Features::write_atomic_features(); return;
    case Act::Shannon: Tabrix_Ion_Data::write_Shannon_radii(); return;
    case Act::Mag: Tabrix_Ion_Data::write_magnetic_ion_features(); return;
    // Five rows share this act, and each gives its table kind in operation, which for them is not
    // a refusal text.
    case Act::Data: {
      // Only the prompt answers a nuclide from the resonance table.
      const RK::Neutron_Data_Options& o = RK::requests.neutron_data_options;
      // A local view, because the row is const and the kind may have to be replaced for this one
      // answer.
      std::string_view kind = g->operation;
      // Just the neutron table has the resonant variants. With resonant_nuclide set the kind
      // becomes neutrons_RE, and with plot_all set as well it becomes neutrons_RE_ALL. If plot_all
      // is set alone, the kind stays neutrons, and the other tables ignore both options.
      if (kind == "neutrons" && o.resonant_nuclide) kind = o.plot_all ? "neutrons_RE_ALL" : "neutrons_RE";
      Tabrix_Data_Tables::write_data(kind);
      return;
    }
    case Act::Gen_Hkl: Tabrix_Reflection_List::generate_HKL(); return;
    case Act::Pattern: Tabrix_Reflection_List::generate_pattern(); return;
    case Act::Read_Cif:
      Tabrix_Structure_Inputs::read_CIF_keyword(Tabrix_Output_Requests::output_requests.CIF_input_name, true);
      return;
    // the writers of files for other programs
    case Act::Create_Ins: Tabrix_INS_Writer::run_create_INS(); return;
    case Act::Sir: Tabrix_Solve_Inputs::create_SIR_file(); return;
    // Both keywords start with the same prompt for a structure file and differ just in the writer,
    // so they share one case. The act is tested again after the prompt to choose between them.
    case Act::Create_Qvl:
    case Act::Create_Tidy: {
      std::string name, kind;
      Tabrix_QVL_TIDY_Files::prompt_structure_file(name, kind);
      if (g->act == Act::Create_Qvl) {
        Tabrix_QVL_TIDY_Files::create_QVL_file(name, kind);
      } else {
        Tabrix_QVL_TIDY_Files::create_TIDY_file(name, kind);
      }
      return;
    }
    case Act::Read_Ins: {
      const std::string& name = Tabrix_Output_Requests::output_requests.INS_input_name;
      // Follows the CEL and PCR readers: the INS file is read in any case, and the CIF for PYMOL
      // is written just after a successful reading with the switch on.
      if (Tabrix_SHELX_Reader::read_INS_input_file(name, "ALL") && Tabrix_Settings::switches.create_CIF_PYMOL) {
        Tabrix_Structure_CIF::write_CIF_PYMOL_file(name, "ins");
      }
      return;
    }
    case Act::Read_Nreport: Tabrix_Nreport::READ_NREPORT_HTML(); return;
    // What is left over belongs to one of the helpers below or is refused.
    default: break;
  }
  // The helpers are asked one after the other, and the first that returns true ends the search. An
  // act must therefore be handled in one helper alone, because a second case in a later one would
  // not be reached.
  if (run_structure_file(g->act)) return;
  // The feature writers are tried just when the analyses have returned false, as && stops at the
  // first helper that took the act. The refusal needs false from both, so a helper that returned
  // false after doing its work would cause a wrong refusal message.
  if (!run_reflection_analysis(g->act) && !run_feature_writer(g->act)) refuse(*g, keyword);
}

}  // namespace Tabrix_Executor
