// Every spelling of every keyword in one table, so that old and short forms keep working.
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"

#include <string>
#include <unordered_map>

#include "services/Tabrix_Screen.hpp"

// Turns the first word of an input line into a keyword number. line_keyword cuts the word out, and
// keyword_number finds it in an index built once from keyword_entries; outside_word searches a
// second table, whose words carry a kind instead of a number. Apart from that lookup,
// set_keyword_table copies the names into the shared keyword_table and selects them all. The
// setters then change that table and keys_on_line prints the selected names, so the table has to
// be filled first.
struct Tabrix_Keyword_Vocabulary::Keyword_Vocabulary_Access {
  static constexpr Keyword_Vocabulary_Variables& Values = Keyword_Vocabulary_Store::Values;
};

namespace {
auto& V = Tabrix_Keyword_Vocabulary::Keyword_Vocabulary_Access::Values;
}  // namespace

namespace Tabrix_Keyword_Vocabulary {

// Each row holds the number, the main name, the other spellings, the identifier and same_as. Rows
// stand in number order without gaps, so keyword n is at index n - 1; set_keyword_table copies by
// index and relies on this. A new keyword therefore goes at the end with the next number, as
// WRITE_SG does with 151, because an insertion in the middle would shift the rows after it.
const std::vector<Keyword_Entry>& keyword_entries() {
  // Built on the first call and kept until the program ends. The spelling index holds views of
  // this text, so the list must stay const and must not be rebuilt.
  static const std::vector<Keyword_Entry> entries = {
      {1, "ABSENT_HKL", {"HKL_ABSENT"}, Identifier::K, 0},
      {2, "ABSORPTION", {"MU", "CALC_MU", "MU_CALC", "ABSORPTION_CALC", "CALC_ABSORPTION"}, Identifier::D, 0},
      {3, "ACTA", {"CIF", "CREATE_CIF"}, Identifier::DK, 0},
      {4, "ANG", {"ANGLE"}, Identifier::K, 0},
      {5, "APPLY_OP", {"APPLY_SYMMETRY_OPERATOR", "APPLY_SYM_OP", "APPLY_SYMOP"}, Identifier::K, 0},
      {6, "ATOM", {"ATM"}, Identifier::D, 0},
      {7, "ATOM_LIST", {"LST_ATOMS", "ATOM_LST", "LIST_ATOM_LIST", "LIST_ATOMS", "WRITE_ATOMS", "WRITE_ATMS"}, Identifier::K, 0},
      {8, "BARY", {"CENTROID"}, Identifier::K, 0},
      {9, "BEAM", {"JOBTYPE", "JOBTYP"}, Identifier::D, 0},
      {10, "CELL", {"CELL_PARAMETERS"}, Identifier::D, 0},
      {11, "CHEM", {"CHEM_FORM", "CHEMICAL_FORMULA"}, Identifier::D, 0},
      {12, "CONN", {"CONNECT", "CONNECTIVITY"}, Identifier::K, 0},
      {13, "CONT", {}, Identifier::D, 0},
      {14, "CREATE_ACE", {}, Identifier::DK, 0},
      {15, "CREATE_CEL", {}, Identifier::DK, 0},
      {16, "CREATE_QVL", {}, Identifier::DK, 0},
      {17, "CREATE_SVZ", {}, Identifier::DK, 0},
      {18, "CREATE_INS", {}, Identifier::DK, 0},
      {19, "CREATE_REPORT", {"REPORT"}, Identifier::K, 0},
      {20, "CREATE_SOLVE", {"CREATE_TO_SOLVE", "CREATE_FILES_TO_SOLVE", "SOLVE"}, Identifier::K, 0},
      {21, "CREATE_TIDY", {"CREATE_TIDY_FILE", "CREATE_TIDY_INPUT_FILE"}, Identifier::K, 0},
      {22, "D_HKL", {"DHKL"}, Identifier::K, 0},
      {23, "D_STAR", {"D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"}, Identifier::K, 0},
      {24, "DATA_ATOMIC_DENSITY", {"DATA_DENSITY", "DENSITY_DATA", "ATOMIC_DENSITY"}, Identifier::K, 0},
      {25, "DATA_ATOMIC_RADIUS", {"DATA_RADIUS", "RADIUS_DATA", "ATOMIC_RADIUS"}, Identifier::K, 0},
      {26, "DATA_ATOMIC_WEIGHT", {"DATA_WEIGHT", "WEIGHT_DATA", "ATOMIC_WEIGHT"}, Identifier::K, 0},
      {27, "DATA_NEUTRONS", {"DATA_NEUTRON", "NEUTRON_DATA", "NEUTRONS_DATA"}, Identifier::K, 0},
      {28, "DATA_XRAYS", {"DATA_XRAY", "XRAYS_DATA", "XRAY_DATA"}, Identifier::K, 0},
      {29, "DIAG_MAT", {"DIAG", "DIAG_MATR", "DIAG_MATRIX"}, Identifier::K, 0},
      {30, "DIFF", {"DIFFERENCE", "DIFF_CALC", "DIFFERENCE_CALCULATION"}, Identifier::K, 0},
      {31, "DIR_ANG", {"DIRANG", "DIRECT_ANGLE"}, Identifier::K, 0},
      {32, "DIST", {"DISTANCE", "ATOMIC_DISTANCE"}, Identifier::K, 0},
      {33, "DIST_DHA", {"DHA", "POS_H", "CALC_POS_H"}, Identifier::K, 0},
      {34, "EDIT", {}, Identifier::K, 0},
      {35, "EQUIV_HKL", {"EQUIV", "SEARCH_EQUIV", "SEARCH_EQUIV_HKL", "FIND_EQUIV", "FIND_EQUIV_HKL"}, Identifier::K, 0},
      {36, "EXIT", {"END", "QUIT"}, Identifier::K, 0},
      {37, "FCF_FILE", {"FILE_FCF", "READ_FCF"}, Identifier::K, 0},
      {38, "FILE", {"READ_HKL"}, Identifier::K, 0},
      {39, "FIND_HKL", {"SEARCH_HKL"}, Identifier::K, 0},
      {40, "FIND_HKL_LIST", {"FIND_HKL_LST", "EXTRACT_HKL_LIST", "EXTRACT_HKL_LST"}, Identifier::K, 0},
      {41, "FRIEDEL", {"FRIEDEL_PAIRS"}, Identifier::K, 0},
      {42, "GEN_HKL", {"GENERATE_HKL", "GENERATE_HKL_LIST"}, Identifier::K, 0},
      {43, "HEADER", {"HEAD"}, Identifier::K, 0},
      {44, "HEX_RHOMB", {"HEXA_RHOMB", "HEX_TO_RHOMB", "HEXA_TO_RHOMB"}, Identifier::K, 0},
      {45, "HKL", {}, Identifier::D, 0},
      {46, "HKL_DIFF", {"DIFF_HKL"}, Identifier::K, 0},
      {47, "HKL_NEG", {"HKL_NEGATIVE", "NEG_HKL", "NEGATIVE_HKL"}, Identifier::K, 0},
      {48, "HKL_POS", {"HKL_POSITIVE", "POS_HKL", "POSITIVE_HKL"}, Identifier::K, 0},
      {49, "INSIDE", {}, Identifier::K, 0},
      {50, "LIST_EXTI", {"LIST_EXTI_RULE", "LST_EXTI", "LST_EXTI_RULE"}, Identifier::K, 0},
      {51, "LST_EXTI", {}, Identifier::K, 50},
      {52, "LIST_KEYS", {"KEY", "KEYS", "LST_KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"}, Identifier::K, 0},
      {53, "LST_KEYS", {}, Identifier::K, 52},
      {54, "LIST_LAUE", {"LST_LAUE", "LST_LAUE_CLASS", "LIST_LAUE_CLASS"}, Identifier::K, 0},
      {55, "LST_LAUE", {}, Identifier::K, 54},
      {56, "LIST_MATR", {"LST_MAT", "LST_MATR", "LST_MATRIX", "LIST_MAT", "LIST_MATRIX", "LIST_TRANSFORMATION_MATRIX", "MAT_LST", "MAT_LIST", "MATR_LST", "MATR_LIST"}, Identifier::K, 0},
      {57, "LST_MATR", {}, Identifier::K, 56},
      {58, "LIST_SG", {"LST_SG", "LIST_SPACE_GROUPS"}, Identifier::K, 0},
      {59, "LST_SG", {}, Identifier::K, 58},
      {60, "MAG", {"MAGNETISM", "MAGNETIC"}, Identifier::K, 0},
      {61, "MAN", {"HELP"}, Identifier::K, 0},
      {62, "MAN_HTML", {"HTML_MAN", "HTML"}, Identifier::K, 0},
      {63, "MATMUL", {}, Identifier::K, 0},
      {64, "MATR", {"MAT", "MATRIX"}, Identifier::K, 0},
      {65, "OBV_REV", {"OBVERSE_REVERSE", "TWIN_OBVERSE_REVERSE", "TWIN_OBV_REV", "TWINNING_OBVERSE_REVERSE", "TWINNING_OBV_REV"}, Identifier::K, 0},
      {66, "MENDEL", {}, Identifier::K, 0},
      {67, "MERGE", {}, Identifier::K, 0},
      {68, "MONOCLINIC", {"MONOC", "MONOCL"}, Identifier::K, 0},
      {69, "NEWS", {}, Identifier::K, 0},
      {70, "NIGGLI", {"NIGGLI_CELL"}, Identifier::K, 0},
      {71, "P4P", {"READ_P4P"}, Identifier::K, 0},
      {72, "PAUSE", {}, Identifier::K, 0},
      {73, "PERMUT", {"PERMUTATION", "PERMUT_ABC", "PERMUTATION_ABC"}, Identifier::K, 0},
      {74, "PLANE", {"PLAN"}, Identifier::K, 0},
      {75, "Q_HKL", {"QHKL"}, Identifier::K, 0},
      {76, "QVEC", {"Q_VEC", "Q_VECTOR", "KVEC", "K_VEC", "K_VECTOR", "MOD_VEC", "MODULATION_VECTOR"}, Identifier::D, 0},
      {77, "READ_CEL", {"READ_CEL_FILE", "READ_POWDERCELL"}, Identifier::K, 0},
      {78, "READ_CIF", {"READ_CIF_FILE", "CIF_FILE"}, Identifier::K, 0},
      {79, "READ_FACES", {"FACES"}, Identifier::K, 0},
      {80, "READ_INS", {"READ_INS_FILE", "INS_FILE"}, Identifier::K, 0},
      {81, "READ_NREPORT", {"READ_NREPORT_HTML", "READ_HTMLREPORT"}, Identifier::K, 0},
      {82, "READ_PCR", {"READ_PCR_FILE", "PCR_FILE"}, Identifier::K, 0},
      {83, "READ_TIDY_OUT", {}, Identifier::K, 0},
      {84, "REC_ANG", {"RECANG", "RECIPROCAL_ANGLE"}, Identifier::K, 0},
      {85, "REF_ABS_CRYSALIS", {}, Identifier::K, 0},
      {86, "REF_D8V_CU", {}, Identifier::K, 0},
      {87, "REF_D8V_MO", {}, Identifier::K, 0},
      {88, "REF_APEX", {"REF_APEXII", "WRITE_APEX", "WRITE_APEXII", "APEX", "APEXII"}, Identifier::K, 0},
      {89, "REF_DENZO", {"WRITE_DENZO", "DENZO"}, Identifier::K, 0},
      {90, "REF_EVAL", {"REF_EVALCCD", "WRITE_EVAL", "WRITE_EVALCCD", "EVAL", "EVALCCD"}, Identifier::K, 0},
      {91, "REF_KCCD", {"KCCD"}, Identifier::K, 0},
      {92, "REF_SADABS", {"REF_SAD", "SADABS"}, Identifier::K, 0},
      {93, "REF_SUPERNOVA", {}, Identifier::K, 0},
      {94, "REF_X2S", {"REF_SMART_X2S"}, Identifier::K, 0},
      {95, "REF_XCALIBUR", {}, Identifier::K, 0},
      {96, "RESET", {"RAZ", "INITIALIZE", "INIT"}, Identifier::K, 0},
      {97, "RINT", {"R_INT"}, Identifier::K, 0},
      {98, "RHOMB_HEX", {"RHOMB_HEXA", "RHOMB_TO_HEX", "RHOMB_TO_HEXA"}, Identifier::K, 0},
      {99, "SEARCH_EXTI", {"FIND_EXTI"}, Identifier::K, 0},
      {100, "SEARCH_MONO", {"SEARCH_MONOCLINIC", "SEARCH_MONO_ANGLE", "SEARCH_MONOCLINIC_ANGLE", "GET_MONO", "GET_MONOCLINIC", "GET_MONO_ANGLE", "GET_MONOCLINIC_ANGLE"}, Identifier::K, 0},
      {101, "SEARCH_SPGR", {"SEARCH_SPACE_GROUP", "SEARCH_GROUP", "CHECK_SPGR", "CHECK_SPACE_GROUP", "ABSENTA"}, Identifier::K, 0},
      {102, "SEARCH_TETRA", {"SEARCH_TETRAGONAL", "GET_TETRA", "GET_TETRAGONAL"}, Identifier::K, 0},
      {103, "SET", {}, Identifier::K, 0},
      {104, "SETTING", {"SETTINGS"}, Identifier::K, 0},
      {105, "SFAC", {}, Identifier::D, 0},
      {106, "SF_HKL", {"SFAC_HKL"}, Identifier::D, 0},
      {107, "SG", {"SPGR", "SPACE_GROUP"}, Identifier::D, 0},
      {108, "SG_ALL", {"SP_ALL"}, Identifier::K, 0},
      {109, "SG_EXTI", {"SP_EXTI", "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS"}, Identifier::K, 0},
      {110, "SG_INFO", {"SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO"}, Identifier::K, 0},
      {111, "SG_SUB", {"SG_SUBGROUP"}, Identifier::K, 0},
      {112, "SHANNON", {"SHAN"}, Identifier::K, 0},
      {113, "SHELL", {}, Identifier::K, 0},
      {114, "SHIFT_2TH", {"SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT"}, Identifier::K, 0},
      {115, "SITE_INFO", {"LIST_SITE_INFO", "GEN_EQUIV_ATOMS"}, Identifier::K, 0},
      {116, "SIZE", {"CRYSTAL_SIZE"}, Identifier::D, 0},
      {117, "SORT", {}, Identifier::K, 0},
      {118, "STAR_K", {}, Identifier::K, 0},
      {119, "STL", {"STL_HKL"}, Identifier::K, 0},
      {120, "SUPERCELL", {}, Identifier::D, 0},
      {121, "SYMM", {"SYM", "SYMMETRY_OPERATOR"}, Identifier::D, 0},
      {122, "SYST", {"CMD", "COMMAND", "DOS", "DOS_COMMAND"}, Identifier::K, 0},
      {123, "THERM", {"THERMAL", "ADP"}, Identifier::K, 0},
      {124, "THERM_SHELX", {"THERMAL_SHELX", "ADP_SHELX", "THERM_SHELXL", "THERMAL_SHELXL", "ADP_SHELXL"}, Identifier::K, 0},
      {125, "THETA", {"TH", "TH_HKL", "THETAHKL", "THETA_HKL"}, Identifier::K, 0},
      {126, "TITL", {"TITLE"}, Identifier::D, 0},
      {127, "TRANSLATION", {"TRANS", "TRANSLATE", "MOVE"}, Identifier::K, 0},
      {128, "TRANSMISSION", {}, Identifier::K, 0},
      {129, "UB_MATRIX", {"UB_MAT"}, Identifier::K, 0},
      {130, "UPDATE", {"DOWNLOAD"}, Identifier::K, 0},
      {131, "USER_MAT", {"USER_MATR", "USER_MATRIX"}, Identifier::K, 0},
      {132, "TRICLINIC", {"TRICL"}, Identifier::K, 0},
      {133, "TWIN_HEXA", {"HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXAGONAL", "TWINNING_HEXA", "TWINNING_HEXAGONAL"}, Identifier::K, 0},
      {134, "TWIN_PSEUDO_HEXA", {}, Identifier::K, 0},
      {135, "TWO_THETA", {"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA_HKL"}, Identifier::K, 0},
      {136, "UNIT", {}, Identifier::None, 0},
      {137, "WAVE", {"WAVELENGTH", "WL", "LAMBDA"}, Identifier::D, 0},
      {138, "WEB", {"INTERNET"}, Identifier::K, 0},
      {139, "WRITE_ADP", {}, Identifier::K, 0},
      {140, "WRITE_BEAM", {"WRITE_INCIDENT_BEAM"}, Identifier::K, 0},
      {141, "WRITE_CELL", {"OUTPUT_CELL", "&WC"}, Identifier::K, 0},
      {142, "WRITE_CHEM", {"WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM", "OUTPUT_CHEMICAL_FORMULA", "OUTPUT_MOLECULE"}, Identifier::K, 0},
      {143, "WRITE_DEVICE", {"OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO", "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"}, Identifier::K, 0},
      {144, "WRITE_QVEC", {"OUTPUT_QVEC"}, Identifier::K, 0},
      {145, "WRITE_SUPERCELL", {"OUTPUT_SUPERCELL"}, Identifier::K, 0},
      {146, "WRITE_SYM_OP", {"WRITE_SYMM_OP", "WRITE_SYM", "WRITE_SYMM", "WRITE_SYMMETRY_OPERATORS", "WRITE_SYMOP"}, Identifier::K, 0},
      {147, "WRITE_WAVE", {"OUTPUT_WAVE"}, Identifier::K, 0},
      {148, "WRITE_ZUNIT", {"WRITE_Z"}, Identifier::K, 0},
      {149, "X_WAVE", {"XRAYS_WAVELENGTH"}, Identifier::K, 0},
      {150, "ZUNIT", {"Z", "Z_UNIT"}, Identifier::D, 0},
      {151, "WRITE_SG", {"WRITE_SPACE_GROUP"}, Identifier::K, 0},
  };
  return entries;
}

// Several words can share one kind: PDP, PATTERN, PAT, PDP_CU, PATTERN_CU and their five "&" forms
// all give Powder_Pattern. Where a word exists both plain and with "&", the flag is true for the
// plain form and false for the other. WC follows the same pattern, but its "&WC" form is a
// spelling of WRITE_CELL in the keyword table, not a row here.
const std::vector<Outside_Word>& outside_words() {
  using K = Outside_Kind;
  // A function static, so the addresses that outside_word returns stay valid until the program
  // ends.
  static const std::vector<Outside_Word> words = {
      {"EXPERT_MODE", K::Expert_On, false}, {"EXPERT", K::Expert_On, false}, {"EXPERT_ON", K::Expert_On, false},
      {"USER_MODE", K::Expert_Off, false}, {"USER", K::Expert_Off, false}, {"EXPERT_OFF", K::Expert_Off, false},
      {"DEBUG", K::Debug_1, true}, {"DEBUG_ON", K::Debug_1, true}, {"DEBUG_2", K::Debug_2, true},
      {"DEBUG_2_ON", K::Debug_2, true}, {"DEBUG_3", K::Debug_3, true}, {"DEBUG_3_ON", K::Debug_3, true},
      {"DEBUG_OFF", K::Debug_Off, true},
      {"&DEBUG", K::Debug_1, false}, {"&DEBUG_ON", K::Debug_1, false}, {"&DEBUG_2", K::Debug_2, false},
      {"&DEBUG_2_ON", K::Debug_2, false}, {"&DEBUG_3", K::Debug_3, false}, {"&DEBUG_3_ON", K::Debug_3, false},
      {"&DEBUG_OFF", K::Debug_Off, false},
      {"ACTA_OFF", K::Acta_Off, false}, {"CIF_OFF", K::Acta_Off, false}, {"CREATE_PCR", K::Create_Pcr, false},
      {"FIC", K::Import_File, true}, {"SVZ", K::Import_File, true}, {"FSD", K::Import_File, true},
      {"FIT", K::Import_File, true}, {"&FIC", K::Import_File, false}, {"&SVZ", K::Import_File, false},
      {"&FSD", K::Import_File, false}, {"&FIT", K::Import_File, false},
      {"GSG", K::Space_Group_Search, true}, {"SSG", K::Space_Group_Search, true}, {"SGG", K::Space_Group_Search, true},
      {"&GSG", K::Space_Group_Search, false}, {"&SSG", K::Space_Group_Search, false},
      {"&SGG", K::Space_Group_Search, false},
      {"STRUCT", K::Structure_Factor, false}, {"STRUCTURE_FACTOR", K::Structure_Factor, false},
      {"FSTR", K::Structure_Factor, false},
      {"SD7", K::Preset_Shells, true}, {"ST25", K::Preset_Shells, true}, {"&SD7", K::Preset_Shells, false},
      {"&ST25", K::Preset_Shells, false},
      {"PDP", K::Powder_Pattern, true}, {"PATTERN", K::Powder_Pattern, true}, {"PAT", K::Powder_Pattern, true},
      {"PDP_CU", K::Powder_Pattern, true}, {"PATTERN_CU", K::Powder_Pattern, true},
      {"&PDP", K::Powder_Pattern, false}, {"&PATTERN", K::Powder_Pattern, false}, {"&PAT", K::Powder_Pattern, false},
      {"&PDP_CU", K::Powder_Pattern, false}, {"&PATTERN_CU", K::Powder_Pattern, false},
      {"GEN_SAT", K::Gen_Sat, false},
      {"DIST_", K::Dist_Multiple, false}, {"DIST_X", K::Dist_Multiple, false}, {"DIST_MULT", K::Dist_Multiple, false},
      {"DIST_PLUS", K::Dist_Plus, false}, {"DIST_+", K::Dist_Plus, false},
      {"DIR", K::Dir, false},
      {"MAN_EXPERT", K::Help_Expert, true}, {"HELP_EXPERT", K::Help_Expert, true},
      {"&MAN_EXPERT", K::Help_Expert, false}, {"&HELP_EXPERT", K::Help_Expert, false},
      {"WC", K::Write_Cell, true},
      {"SIR", K::Sir, false}, {"SIR97", K::Sir, false}, {"VER", K::Version, false}, {"VERSION", K::Version, false},
  };
  return words;
}

namespace {

// The keys are views, not copies, so the map depends on the text of keyword_entries(). That list
// is first asked for no later than while this map is being built, so it is complete before the map
// and is destroyed after it.
const std::unordered_map<std::string_view, int>& spelling_index() {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (const Keyword_Entry& e : keyword_entries()) {
      // A row with same_as set leads to another row's number. LST_EXTI is row 51 with same_as 50,
      // so it gives 50, the number of LIST_EXTI. Rows 51, 53, 55, 57 and 59 work this way, and
      // their own numbers never come out of the index.
      const int target = e.same_as != 0 ? e.same_as : e.number;
      m.emplace(e.name, target);  // the first entry that holds a spelling keeps it
      // emplace does nothing when the key is already there, so row order settles a spelling listed
      // twice. LST_KEYS comes in first as a spelling of row 52, and the later attempt by row 53
      // changes nothing. With operator[] the last row would win instead.
      for (std::string_view s : e.spellings) m.emplace(s, target);
    }
    return m;
  }();
  return index;
}

}  // namespace

// Searches the list from the top for an exact match once outer blanks are trimmed. The rows are in
// capitals, so a word in lower case is not found. The result points into the static list: the
// caller does not own it and must test it for null, which means the word is not in this table.
const Outside_Word* outside_word(std::string_view word) {
  const std::string w = vx::rt::trim(word);
  for (const Outside_Word& o : outside_words()) {
    if (o.word == w) return &o;
  }
  return nullptr;
}

// Puts the table in its starting state: each keyword is named, requested under its own name and
// selected. Run again, it undoes what set_requested_name, set_requested_count and set_key_selected
// changed.
void set_keyword_table() {
  const std::vector<Keyword_Entry>& entries = keyword_entries();
  // The bound is the number of rows in keyword_entries(), so the three arrays must have at least
  // that many places. When rows are added, Keyword_Count has to grow with them, since it is also
  // stored below as the number of requested names.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    V.keyword_table.name[i] = entries[i].name;
    V.keyword_table.requested_names[i] = entries[i].name;
    V.keyword_table.keys_selected[i] = true;
  }
  V.keyword_table.requested_count = Keyword_Count;
}

// Returns the first word of the line and, through the optional pointers, where the arguments start
// and whether the word could be read. Either pointer may be null. For "  CELL 10 12" two blanks
// are skipped, the word is CELL, its end is at index 6 and args_start is 7. A blank line gives an
// empty word but stays readable, so a caller that must tell it from a bad line needs the flag.
std::string line_keyword(std::string_view line, std::size_t* args_start, bool* readable) {
  if (readable != nullptr) *readable = true;
  std::size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  std::string word;
  std::size_t e = p;
  if (p < line.size() && (line[p] == '\'' || line[p] == '"')) {
    // A quoted word runs to the next quote of the same kind, so it can hold blanks, commas and
    // slashes: 'A B' gives A B. The search starts one past the opening quote, which would
    // otherwise match itself.
    const std::size_t close = line.find(line[p], p + 1);
    if (close == std::string_view::npos) {
      // Without a closing quote there is no word to return. args_start is set to the end of the
      // line, so a caller that goes on anyway finds no arguments.
      if (readable != nullptr) *readable = false;
      if (args_start != nullptr) *args_start = line.size();
      return std::string();
    }
    word = std::string(line.substr(p + 1, close - p - 1));
    e = close + 1;
  } else {
    while (e < line.size() && line[e] != ' ' && line[e] != ',' && line[e] != '/') ++e;
    // The word may be empty: a line that starts with a comma or a slash stops at once, and the
    // arguments then start after that character.
    word = std::string(line.substr(p, e - p));
  }
  // Steps over exactly one character after the word, the separator, so further blanks stay at the
  // front of the arguments. When the word ends the line there is nothing to step over: "EXIT"
  // gives 4, the length of the line, and a substr from there is valid and empty.
  if (args_start != nullptr) *args_start = e < line.size() ? e + 1 : e;
  // The cut shortens only the returned word. args_start was set from the full word, so the lost
  // letters do not turn up among the arguments.
  if (word.size() > Keyword_Length) word.resize(Keyword_Length);
  // One closing '=' is removed, so "WAVE= 0.71" gives WAVE. The sign is not a separator, so
  // "WAVE=0.71" without a blank comes back whole.
  if (!word.empty() && word.back() == '=') word.pop_back();
  return word;
}

// Gives the number of the keyword a spelling belongs to: "DHA" and "POS_H" both give 33, the
// number of DIST_DHA. Numbers start at 1, which leaves 0 free to mean an unknown word. The
// comparison is exact after trimming, so the word must already be in capitals.
int keyword_number(std::string_view word) {
  const std::string w = vx::rt::trim(word);
  const auto& index = spelling_index();
  const auto it = index.find(w);
  return it == index.end() ? 0 : it->second;
}

void keys_on_line() {
  const Keyword_Table& t = V.keyword_table;
  // Tells whether a name has been printed. The heading waits for the first selected keyword, so an
  // empty selection shows only the message at the end and not a heading with nothing under it.
  bool any = false;
  for (std::size_t k = 0; k < t.keys_selected.size(); ++k) {
    // Only the flags decide what is listed. requested_names and requested_count play no part here,
    // and the name printed is the main one, in table order.
    if (!t.keys_selected[k]) continue;
    if (!any) {
      Tabrix_Screen::write_info("");
      Tabrix_Screen::write_info("   > TABRIX keywords list:");
      Tabrix_Screen::write_info("");
    }
    any = true;
    Tabrix_Screen::write_info(std::string("     . ").append(t.name[k].trimmed()));
  }
  if (!any) {
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info("  ... unknown argument for keyword KEYS ...");
    Tabrix_Screen::write_info("");
  }
}

// k counts from 0 while keyword numbers count from 1, so D_HKL, number 22, is at k = 21. Only the
// requested name changes; the name that keys_on_line prints stays as it was.
void set_requested_name(std::size_t k, std::string_view name) { V.keyword_table.requested_names[k] = name; }

// Stored as given and not compared with the names, so the caller keeps it in step with what it
// writes through set_requested_name.
void set_requested_count(int count) { V.keyword_table.requested_count = count; }

// Uses the same index from 0 as set_requested_name. Since set_keyword_table selects everything, a
// caller that wants a short list must first clear the flags it does not want.
void set_key_selected(std::size_t k, bool selected) { V.keyword_table.keys_selected[k] = selected; }

}  // namespace Tabrix_Keyword_Vocabulary
