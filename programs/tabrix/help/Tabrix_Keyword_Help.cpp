/*
 * Answers requests for keyword help: a name is turned into a topic number, and the topic's text is
 * written line by line through write_info. Two constant tables feed this, one from names to topics
 * and one from topics to text, and a topic can have names without having a text. The texts are
 * first copied into the shared HELP_keyword_lines, so fill_keyword_help has to run before
 * write_keyword_help_lines. write_keywords_help keeps that order for the names requested on the
 * keyword table; the about text and the list for experts take no part in the lookup.
 */
#include "help/Tabrix_Keyword_Help.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "help/Tabrix_Banner.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "shell/Tabrix_Debug.hpp"
#include "shell/Tabrix_Shell.hpp"

namespace Tabrix_Keyword_Help {

namespace {

using Tabrix_Shell::write_info;

// One row of the name table. Several names share one topic, so a new alias is one more string in
// its row; help_topic and help_synonym_count both pick it up through the map built from these
// rows.
struct Topic_Names {
  // Counted from 1. help_topic returns 0 for a name it does not know, so no row may use 0, and
  // fill_keyword_help subtracts 1 to get the array index.
  int topic;
  // The views do not own their characters. Here they point to string literals, which live as long
  // as the program; a view of a temporary string would dangle as soon as the row was built.
  std::vector<std::string_view> names;
};

// Keyword by keyword in the order of the keyword table: the table names of a topic, then its other names.
const std::vector<Topic_Names>& help_synonyms() {
  // The rows do not ascend by topic (66 stands between 60 and 61, and 19 comes last), so a
  // position in this vector must not be taken for a topic number; each row carries its own. The
  // names are in capitals because the lookup compares them exactly. As a local static the table is
  // built on the first call, which also makes it usable while globals of other files are still
  // being initialized.
  static const std::vector<Topic_Names> table = {
    {1, {"ABSENT_HKL", "HKL_ABSENT"}},
    {2, {"ABSORPTION", "ABSORPTION_CALC", "CALC_ABSORPTION", "MU", "MU_CALC", "CALC_MU"}},
    {3, {"ACTA", "CIF"}},
    {4, {"ANG", "ANGLE"}},
    {5, {"APPLY_OP", "APPLY_SYMMETRY_OPERATOR"}},
    {6, {"ATOM", "ATM"}},
    {7, {"ATOM_LIST", "ATOM_LST", "LIST_ATOM_LIST", "LIST_ATOMS", "LST_ATOMS", "WRITE_ATOMS", "WRITE_ATMS"}},
    {8, {"BARY", "CENTROID"}},
    {9, {"BEAM"}},
    {10, {"CELL", "CELL_PARAMETERS"}},
    {11, {"CHEM", "CHEM_FORM", "CHEMICAL_FORMULA"}},
    {12, {"CONN", "CONNECT"}},
    {13, {"CONT"}},
    {14, {"CREATE_ACE"}},
    {15, {"CREATE_CEL"}},
    {16, {"CREATE_QVL"}},
    {17, {"CREATE_SVZ"}},
    {18, {"CREATE_INS"}},
    {20, {"CREATE_REPORT", "REPORT"}},
    {21, {"CREATE_SOLVE", "CREATE_TO_SOLVE", "CREATE_FILES_TO_SOLVE", "SOLVE"}},
    {22, {"CREATE_TIDY", "CREATE_TIDY_FILE", "CREATE_TIDY_INPUT_FILE"}},
    {23, {"D_HKL", "DHKL"}},
    {24, {"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"}},
    {25, {"DATA_ATOMIC_DENSITY", "DATA_DENSITY", "DENSITY_DATA", "ATOMIC_DENSITY"}},
    {26, {"DATA_ATOMIC_RADIUS", "DATA_RADIUS", "RADIUS_DATA", "ATOMIC_RADIUS_DATA"}},
    {27, {"DATA_ATOMIC_WEIGHT", "DATA_WEIGHT", "WEIGHT_DATA", "ATOMIC_WEIGHT"}},
    {28, {"DATA_NEUTRONS", "NEUTRONS_DATA", "DATA_NEUTRON", "NEUTRON_DATA"}},
    {29, {"DATA_XRAYS", "XRAYS_DATA", "DATA_XRAY", "XRAY_DATA"}},
    {30, {"DIAG_MAT", "DIAG", "DIAG_MATR", "DIAG_MATRIX"}},
    {31, {"DIFF", "DIFFERENCE", "DIFF_CALC", "DIFFERENCE_CALCULATION"}},
    {32, {"DIR_ANG", "DIRANG", "DIRECT_ANGLE"}},
    {33, {"DIST", "DISTANCE", "ATOMIC_DISTANCE"}},
    {34, {"DIST_DHA", "DHA", "POS_H", "CALC_POS_H"}},
    {35, {"EDIT"}},
    {36, {"EQUIV_HKL", "EQUIV", "SEARCH_EQUIV", "SEARCH_EQUIV_HKL", "FIND_EQUIV", "FIND_EQUIV_HKL"}},
    {37, {"EXIT", "X", "QUIT", "END", "STOP"}},
    {38, {"FCF_FILE", "FILE_FCF", "READ_FCF"}},
    {39, {"FILE"}},
    {40, {"FIND_HKL", "FINDHKL", "SEARCH_HKL"}},
    {41, {"FIND_HKL_LIST", "FIND_HKL_LST", "EXTRACT_HKL_LIST", "EXTRACT_HKL_LST"}},
    {42, {"FRIEDEL", "FRIEDEL_PAIRS"}},
    {43, {"GEN_HKL", "GENERATE_HKL", "GENERATE_HKL_LIST"}},
    {44, {"HEADER", "HEAD"}},
    {45, {"HEX_RHOMB", "HEXA_RHOMB", "HEX_TO_RHOMB", "HEXA_TO_RHOMB"}},
    {46, {"HKL"}},
    {47, {"HKL_DIFF", "DIFF_HKL"}},
    {48, {"HKL_NEG", "HKL_NEGATIVE", "NEG_HKL", "NEGATIVE_HKL"}},
    {49, {"HKL_POS", "HKL_POSITIVE", "POS_HKL", "POSITIVE_HKL"}},
    {50, {"INSIDE"}},
    {51, {"LIST_EXTI", "LST_EXTI", "LIST_EXTI_RULE", "LST_EXTI_RULE"}},
    {52, {"LIST_KEYS", "LST_KEYS", "KEY", "KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"}},
    {53, {"LIST_LAUE", "LST_LAUE", "LST_LAUE_CLASS", "LIST_LAUE_CLASS"}},
    {54, {"LIST_MATR", "LST_MATR", "LST_MAT", "LST_MATRIX", "LIST_MAT", "LIST_MATRIX", "LIST_TRANSFORMATION_MATRIX"}},
    {55, {"LIST_SG", "LST_SG", "LIST_SPACE_GROUPS"}},
    {56, {"MAG", "MAGNETIC"}},
    {57, {"MAN", "HELP"}},
    {58, {"MAN_HTML", "HTML_MAN", "HTML"}},
    {59, {"MATMUL"}},
    {60, {"MATR", "MAT", "MATRIX"}},
    {66, {"OBV_REV", "OBVERSE_REVERSE"}},
    {61, {"MENDEL"}},
    {62, {"MERGE"}},
    {63, {"MONOCLINIC", "MONOC", "MONOCL"}},
    {64, {"NEWS"}},
    {65, {"NIGGLI", "NIGGLI_CELL"}},
    {67, {"P4P"}},
    {68, {"PAUSE"}},
    {69, {"PERMUT"}},
    {70, {"PLANE", "PLAN"}},
    {71, {"Q_HKL", "QHKL"}},
    {72, {"QVEC", "Q_VEC", "Q_VECTOR", "KVEC", "K_VEC", "K_VECTOR", "MOD_VEC", "MODULATION_VECTOR"}},
    {73, {"READ_CEL", "READ_CEL_FILE", "READ_POWDERCELL"}},
    {74, {"READ_CIF", "READ_CIF_FILE", "CIF_FILE"}},
    {75, {"READ_FACES", "FACES"}},
    {76, {"READ_INS", "READ_INS_FILE", "INS_FILE"}},
    {77, {"READ_NREPORT", "READ_NREPORT_HTML", "READ_HTMLREPORT"}},
    {78, {"READ_PCR", "READ_PCR_FILE", "PCR_FILE"}},
    {79, {"READ_TIDY_OUT"}},
    {80, {"REC_ANG", "RECANG", "RECIPROCAL_ANGLE"}},
    {81, {"REF_ABS_CRYSALIS"}},
    {83, {"REF_D8V_CU"}},
    {84, {"REF_D8V_MO"}},
    {82, {"REF_APEX"}},
    {85, {"REF_DENZO"}},
    {86, {"REF_EVAL"}},
    {87, {"REF_KCCD"}},
    {88, {"REF_SADABS"}},
    {89, {"REF_SUPERNOVA"}},
    {90, {"REF_X2S"}},
    {91, {"REF_XCALIBUR"}},
    {92, {"RESET", "RAZ", "INIT", "INITIALIZATION"}},
    {93, {"RINT", "R_INT"}},
    {94, {"RHOMB_HEX", "RHOMB_HEXA", "RHOMB_TO_HEX", "RHOMB_TO_HEXA"}},
    {95, {"SEARCH_EXTI", "FIND_EXTI"}},
    {96, {"SEARCH_MONO", "SEARCH_MONOCLINIC", "GET_MONO", "GET_MONOCLINIC"}},
    {97, {"SEARCH_SPGR", "SEARCH_SPACE_GROUP", "SEARCH_GROUP", "CHECK_SPGR", "CHECK_SPACE_GROUP", "ABSENTA"}},
    {98, {"SEARCH_TETRA", "SEARCH_TETRAGONAL", "GET_TETRA", "GET_TETRAGONAL"}},
    {99, {"SET"}},
    {100, {"SETTING"}},
    {101, {"SFAC"}},
    {102, {"SF_HKL", "SFAC_HKL"}},
    {103, {"SG", "SPGR", "SPACE_GROUP"}},
    {104, {"SG_ALL", "SP_ALL", "SG_INFO_EXTI", "SP_INFO_EXTI", "SG_EXTI_INFO", "SP_EXTI_INFO"}},
    {105, {"SG_EXTI", "SP_EXTI", "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS", "LIST_EXTINCTIONS", "LIST_SPACE_GROUP_EXINCTIONS"}},
    {106, {"SG_INFO", "SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO"}},
    {107, {"SG_SUB"}},
    {108, {"SHANNON", "SHAN"}},
    {109, {"SHELL"}},
    {110, {"SHIFT_2TH", "SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT"}},
    {111, {"SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS"}},
    {112, {"SIZE", "CRYSTAL_SIZE"}},
    {113, {"SORT"}},
    {114, {"STAR_K"}},
    {115, {"STL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"}},
    {116, {"SUPERCELL"}},
    {117, {"SYMM", "SYM", "SYMMETRY_OPERATOR"}},
    {118, {"SYST", "CMD", "COMMAND", "DOS", "DOS_COMMAND"}},
    {119, {"THERM", "THERMAL", "ADP"}},
    {120, {"THERM_SHELX", "THERMAL_SHELX", "ADP_SHELX"}},
    {121, {"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"}},
    {122, {"TITL", "TITLE"}},
    {123, {"TRANSLATION", "TRANS", "TRANSLATE", "MOVE"}},
    {124, {"TRANSMISSION"}},
    {129, {"UB_MATRIX", "UB_MAT"}},
    {131, {"UPDATE", "DOWNLOAD"}},
    {132, {"USER_MAT"}},
    {125, {"TRICLINIC", "TRICL"}},
    {126, {"TWIN_HEXA", "HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXAGONAL", "TWINNING_HEXA", "TWINNING_HEXAGONAL"}},
    {127, {"TWIN_PSEUDO_HEXA"}},
    {128, {"TWO_THETA", "2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA_HKL"}},
    {130, {"UNIT"}},
    {133, {"WAVE", "WAVELENGTH", "WL"}},
    {134, {"WEB", "INTERNET"}},
    {135, {"WRITE_ADP", "WRITE_UIJ"}},
    {136, {"WRITE_BEAM", "WRITE_INCIDENT_BEAM", "OUTPUT_BEAM", "OUTPUT_INCIDENT_BEAM"}},
    {137, {"WRITE_CELL", "OUTPUT_CELL"}},
    {138, {"WRITE_CHEM", "OUTPUT_CHEM"}},
    {139, {"WRITE_DEVICE", "OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO", "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"}},
    {140, {"WRITE_QVEC", "OUTPUT_QVEC"}},
    {142, {"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"}},
    {143, {"WRITE_SYM_OP", "WRITE_SYMM_OP", "WRITE_SYM", "WRITE_SYMM", "WRITE_SYMMETRY_OPERATORS", "WRITE_SYMOP"}},
    {144, {"WRITE_WAVE", "OUTPUT_WAVE"}},
    {145, {"WRITE_ZUNIT"}},
    {146, {"X_WAVE", "XRAYS_WAVELENGTH"}},
    {147, {"ZUNIT", "Z", "Z_UNIT"}},
    {141, {"WRITE_SG", "WRITE_SPACE_GROUP"}},
    {19, {"CREATE_PCR"}},  // not in the keyword table
  };
  return table;
}

// Turns the rows of help_synonyms() round, so that a name is found by one hash lookup instead of a
// walk through all the rows. For example the row of topic 128 gives six keys, among them
// "TWO_THETA" and "2TH", each with the value 128.
const std::unordered_map<std::string_view, int>& topic_of_name() {
  // The lambda is called at once and its result initializes the static, so the map is filled a
  // single time, on first use, and is constant from then on. The language makes that
  // initialization happen once even when several threads arrive together.
  static const std::unordered_map<std::string_view, int> map = [] {
    // The keys are views of the same literals as in the rows. They do not point into the vectors,
    // so the map does not depend on where the rows are stored.
    std::unordered_map<std::string_view, int> m;
    for (const Topic_Names& t : help_synonyms()) {
      // emplace leaves an existing key alone: if a name stood in two rows, the earlier row would
      // win without any message, and the later topic could not be reached by that name. A new
      // alias should therefore be looked for in the whole table first.
      for (std::string_view n : t.names) m.emplace(n, t.topic);
    }
    return m;
  }();
  return map;
}

// The entries of this build, as they are shown (trailing blanks are dropped when written).
const std::vector<std::pair<int, std::vector<std::string_view>>>& entries() {
  // Each element pairs a topic with its text, one string for each output line. The order is free
  // (4 stands before 3), since the topic number and not the position decides where the text goes.
  // An empty string is a real line and shows as a blank one; those at the start and end of a text
  // keep it apart from its neighbours. A topic should have one element: with two,
  // fill_keyword_help would write the second over the first and take its line count.
  static const std::vector<std::pair<int, std::vector<std::string_view>>> table = {
      {1,
       {"", "  > ABSENT_HKL:", "", "    . type:                OUTPUT keyword",
        "    . meaning:             search for observed reflections (with F2>0.) that",
        "                           should be absent for a given space group",
        "    . optional arguments: . arg = \"ALL\": all the violations reflections are",
        "                                          output",
        "                           . arg = \"OUT\": requested reflections are output on",
        "                                          the screen",
        "                           . arg = \"WRITE\": requested reflections are output",
        "                                            in a HKL file",
        "                           . arg = real_value (n_sig): only reflections with",
        "                                                       I/sig > n_sig are output",
        "    . mandatory keyword:   FILE, SPGR", "    . identical keywords:  ABSENT_HKL, HKL_ABSENT", ""}},
      {2,
       {"", "  > ABSORPTION:", "", "    . type:                CALCULATION keyword",
        "    . arguments:           no argument", "    . meaning:             absorption coefficient calculation",
        "    . mandatory keywords:  CELL, WAVE, CONT / CHEM",
        "    . identical keywords:  ABSORPTION, ABSORPTION_CALC, CALC_ABSORPTION,",
        "                           MU, CALC_MU, MU_CALC", ""}},
      {4,
       {"", "  > ANG:", "", "    . type:                CALCULATION keyword",
        "    . arguments:           3 character strings ",
        "    . meaning:             calculation of the angle defined by three atoms",
        "                           labelled by the atom labels (cf ATOM keyword)",
        "    . example:             ANG C8 C10 C9", "", "  or", "    . arguments:           4 character strings",
        "    . meaning:             calculation of the angle defined by the segments",
        "                           constituted by atoms couples labelled as S_1, S_2",
        "                           and S_3, S_4 respectively (cf ATOM keyword)", "",
        "    . remark:              atom label can refer to equivalent position through",
        "                           a particular symmetry operator (cf SYMM keyword).",
        "                           This is specified by adding \"_$n\" to the",
        "                           atomic label, with n refering to the number of",
        "                           symmetry operator in the list.", "",
        "    . example:             ANG O1 C8 C9 C10_$1", "    . identical keywords:  ANG, ANGLE", ""}},
      {3,
       {"",
        "  > ACTA:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             the results are also written in CIF format, in the",
        "                           TABRIX.CIF file",
        "    . identical keywords:  ACTA, CIF",
        ""}},
      {35,
       {"",
        "  > EDIT:",
        "",
        "    . type:                output keyword",
        "    . arguments:           1 character string (file name)",
        "    . meaning:             opens the file in the text editor defined in the",
        "                           TABRIX.INI setting file",
        "    . remark:              no effect in an input file",
        "    . example:             EDIT tabrix.log",
        ""}},
      {37,
       {"",
        "  > EXIT:",
        "",
        "     . type:               OUTPUT keyword",
        "     . arguments:          no argument",
        "     . meaning:            end of the program",
        "     . remark:             no effect in an input file: it is read to its end",
        "     . identical keywords: EXIT, X, QUIT, END, STOP",
        ""}},
      {44,
       {"",
        " > HEADER:",
        "",
        "   . type:                 OUTPUT keyword",
        "   . arguments:            no argument",
        "   . meaning:              writes what the program does and how it is run",
        "   . identical keywords:   HEADER, HEAD",
        ""}},
      {57,
       {"",
        "  > MAN:",
        "",
        "    . type:                OUTPUT keyword",
        "    . optional arguments:  . no argument: help of all the keywords",
        "                           . arg = keyword name(s): help of these keywords",
        "                           . arg = \"TEXT*\": help of the keywords whose name",
        "                                           contains TEXT",
        "                           . arg = \"*TEXT\": the same, with TEXT after the \"*\"",
        "    . meaning:             on-line help of the TABRIX keywords",
        "    . examples:            MAN CELL WAVE",
        "                           MAN *HKL",
        "    . remark:              the help of all the keywords is also written by the",
        "                           command line argument MAN (TABRIX_manual.txt file)",
        "    . identical keywords:  MAN, HELP",
        ""}},
      {92,
       {"",
        " > RESET",
        "",
        "    . type:                input keyword",
        "    . arguments:           no argument",
        "    . meaning:             the input data (cell, space group, atoms, wavelength",
        "                           ...) are given their start values again",
        "    . remark:              the TABRIX.CIF file is closed",
        "    . identical keywords:  RESET, RAZ, INIT, INITIALIZATION"}},
      {100,
       {"",
        "  > SETTING:",
        "",
        "    . type:        OUTPUT keyword",
        "    . arguments:   no argument",
        "    . meaning:     writes the settings read from the TABRIX.INI file",
        "                   and the values derived from them",
        ""}},
      {112,
       {"",
        "  > SIZE:",
        "",
        "    . type:                INPUT keyword",
        "    . arguments:           3 reals",
        "    . meaning:             crystal dimensions (in mm)",
        "    . output:              crystal volume (mm3) and radius of the sphere of",
        "                           the same volume <Req> (mm)",
        "    . remark:              written in the TABRIX.CIF file when ACTA is on",
        "    . example:             SIZE 0.1 0.2 0.3",
        "    . identical keywords:  SIZE, CRYSTAL_SIZE",
        ""}},
      {118,
       {"",
        "  > SYST:",
        "",
        "    . type:                EXTERNAL keyword",
        "    . arguments:           the command line, as typed",
        "    . meaning:             launches an outside command or program",
        "    . example:             SYST notepad tabrix.log",
        "    . identical keywords:  SYST, CMD, COMMAND, DOS, DOS_COMMAND",
        ""}},
      {122,
       {"",
        "  > TITL:",
        "",
        "    . type:                INPUT keyword",
        "    . arguments:           1 character string",
        "    . meaning:             title of the job",
        "    . example:             TITL my compound at 100K",
        "    . identical keywords:  TITL, TITLE",
        ""}},
      {147,
       {"",
        "  > ZUNIT:",
        "",
        "    . type:                INPUT keyword",
        "    . arguments:           1 real (Z)",
        "    . meaning:             number of formula units in the unit cell",
        "    . example:             ZUNIT 4",
        "    . identical keywords:  ZUNIT, Z, Z_UNIT",
        ""}},
      {136,
       {"",
        "  > WRITE_BEAM:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the kind of the incident beam (X-rays,",
        "                           neutrons or electrons)",
        "    . identical keywords:  WRITE_BEAM, WRITE_INCIDENT_BEAM, OUTPUT_BEAM,",
        "                           OUTPUT_INCIDENT_BEAM",
        ""}},
      {137,
       {"",
        "  > WRITE_CELL:",
        "",
        "    . type:                OUTPUT keyword",
        "    . optional argument:   CART",
        "    . meaning:             writes the cell parameters, the cell volume and the",
        "                           reciprocal cell",
        "    . mandatory keyword:   CELL",
        "    . remark:              with CART, the cell-metrics file is written",
        "    . identical keywords:  WRITE_CELL, OUTPUT_CELL",
        ""}},
      {138,
       {"",
        "  > WRITE_CHEM:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the chemical formula and the molecular",
        "                           features computed from it",
        "    . mandatory keyword:   CHEM, CONT or SFAC/UNIT",
        "    . identical keywords:  WRITE_CHEM, OUTPUT_CHEM",
        ""}},
      {139,
       {"",
        "  > WRITE_DEVICE:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the diffractometer of the TABRIX.INI file",
        "    . identical keywords:  WRITE_DEVICE, OUTPUT_DEVICE, DEVICE, WRITE_DIFFRACTO,",
        "                           OUTPUT_DIFFRACTO, DIFFRACTO, WRITE_DIFFRACTOMETER,",
        "                           OUTPUT_DIFFRACTOMETER, DIFFRACTOMETER",
        ""}},
      {140,
       {"",
        "  > WRITE_QVEC:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the propagation (modulation) vector",
        "    . mandatory keyword:   QVEC",
        "    . identical keywords:  WRITE_QVEC, OUTPUT_QVEC",
        ""}},
      {141,
       {"",
        "  > WRITE_SG:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the features of the current space group",
        "    . mandatory keyword:   SPGR",
        "    . identical keywords:  WRITE_SG, WRITE_SPACE_GROUP",
        ""}},
      {142,
       {"",
        "  > WRITE_SUPERCELL",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the multiplication factors of the supercell",
        "    . mandatory keyword:   SUPERCELL",
        "    . identical keywords:  WRITE_SUPERCELL, OUTPUT_SUPERCELL",
        ""}},
      {144,
       {"",
        "  > WRITE_WAVE:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes the wavelength",
        "    . mandatory keyword:   WAVE",
        "    . identical keywords:  WRITE_WAVE, OUTPUT_WAVE",
        ""}},
      {145,
       {"",
        "  > WRITE_ZUNIT:",
        "",
        "    . type:                OUTPUT keyword",
        "    . arguments:           no argument",
        "    . meaning:             writes Z, the number of formula units in the cell",
        "    . mandatory keyword:   ZUNIT",
        "    . identical keywords:  WRITE_ZUNIT",
        ""}},
      {23,
       {"",
        "  > D_HKL: ",
        "",
        "    . type:                CALCULATION keyword",
        "    . arguments:           list of reals (at most 20 values)",
        "    . meaning:             conversion of each d value (in A) into",
        "                           sin(theta)/lambda, Q, d*, theta and 2theta",
        "    . remark:              theta and 2theta are given only with a known",
        "                           wavelength (cf WAVE keyword)",
        "    . example:             D_HKL 1.54 2.3",
        "    . identical keywords:  D_HKL, DHKL",
        ""}},
      {24,
       {"",
        "  > D_STAR: ",
        "",
        "    . type:                CALCULATION keyword",
        "    . arguments:           list of reals (at most 20 values)",
        "    . meaning:             conversion of each d* value (in A-1) into",
        "                           sin(theta)/lambda, Q, d, theta and 2theta",
        "    . remark:              theta and 2theta are given only with a known",
        "                           wavelength (cf WAVE keyword)",
        "    . example:             D_STAR 0.5",
        "    . identical keywords:  D_STAR, D_STAR_HKL, DSTAR, DSTARHKL, DSTAR_HKL",
        ""}},
      {71,
       {"",
        "  > QHKL: ",
        "",
        "    . type:                CALCULATION keyword",
        "    . arguments:           list of reals (at most 20 values)",
        "    . meaning:             conversion of each Q value (in A-1) into",
        "                           sin(theta)/lambda, d, d*, theta and 2theta",
        "    . remark:              theta and 2theta are given only with a known",
        "                           wavelength (cf WAVE keyword)",
        "    . example:             Q_HKL 1 2",
        "    . identical keywords:  Q_HKL, QHKL",
        ""}},
      {115,
       {"",
        "  > STL: ",
        "",
        "    . type:                CALCULATION keyword",
        "    . arguments:           list of reals (at most 20 values)",
        "    . meaning:             conversion of each sin(theta)/lambda value into",
        "                           Q, d, d*, theta and 2theta",
        "    . remark:              theta and 2theta are given only with a known",
        "                           wavelength (cf WAVE keyword)",
        "    . example:             STL 0.25 0.5",
        "    . identical keywords:  STL, SINTHETA/WAVE, SINTHETA/LAMBDA",
        ""}},
      {121,
       {"",
        "  > THETA: ",
        "",
        "    . type:                CALCULATION keyword",
        "    . arguments:           list of reals (at most 20 values)",
        "    . meaning:             conversion of each theta value (in deg) into",
        "                           sin(theta)/lambda, Q, d, d* and 2theta",
        "    . mandatory keyword:   WAVE",
        "    . example:             THETA 10.5 20",
        "    . identical keywords:  THETA, TH, TH_HKL, THETAHKL, THETA_HKL",
        ""}},
      {128,
       {"",
        "  > TWO_THETA: ",
        "",
        "    . type:                CALCULATION keyword",
        "    . arguments:           list of reals (at most 20 values)",
        "    . meaning:             conversion of each 2theta value (in deg) into",
        "                           sin(theta)/lambda, Q, d, d* and theta",
        "    . mandatory keyword:   WAVE",
        "    . example:             TWO_THETA 21 40",
        "    . identical keywords:  TWO_THETA, 2THETA, 2TH, 2TH_HKL, 2THETA_HKL, TWO_THETA_HKL",
        ""}},
  };
  return table;
}

}  // namespace

// Loads the texts of entries() into the shared HELP_keyword_lines, replacing all it held. Calling
// it again gives the same contents, so a caller need not know whether it has run before. A topic
// without a text ends with a count of 0.
void fill_keyword_help() {
  // A reference, not a copy: the writes below must reach the shared store that
  // write_keyword_help_lines reads.
  Help_Keyword_Lines& h = HELP_keyword_lines;
  // Every line of every topic is blanked first, because the loop further down writes only the
  // lines a text has. Without this, the tail of a longer earlier text would stay behind a shorter
  // one.
  for (auto& entry : h.lines) {
    for (auto& l : entry) l = "";
  }
  // Topics missing from entries() are not visited below, so their count has to be cleared here; an
  // old count would make them print blank lines.
  h.line_count.fill(0);
  for (const auto& [topic, lines] : entries()) {
    // Topics count from 1 and the arrays from 0, so topic 147 goes to index 146. A topic of 0 in
    // the table would wrap to a huge unsigned index, and one above Help_Topic_Count would fall
    // outside the range that write_keyword_help_lines accepts.
    const std::size_t t = static_cast<std::size_t>(topic - 1);
    int n = 0;
    for (std::string_view l : lines) {
      // A text longer than the fixed room of an entry is cut at Help_Entry_Lines and the rest is
      // dropped without a message. When a long text is added to entries(), that constant has to be
      // checked too; the longest now is topic 4 with 24 lines.
      if (n == Help_Entry_Lines) break;
      // n is used as the index before it grows, so after this line it is the number of lines
      // stored so far.
      h.lines[t][static_cast<std::size_t>(n++)] = l;
    }
    // The stored number is recorded, not the length of the source text, so the reader stays within
    // the lines that were kept. For topic 3 the nine strings go to lines[2][0] through lines[2][8]
    // and line_count[2] becomes 9, provided the limit is at least 9.
    h.line_count[t] = n;
  }
}

// Writes what HELP_keyword_lines holds for one topic at this moment. It does not load anything
// itself, so fill_keyword_help must have run, and a topic with a count of 0 gives no output at
// all.
void write_keyword_help_lines(int topic) {
  // Covers the 0 that help_topic returns for an unknown name as well as numbers past the end. The
  // call then does nothing and says nothing, so telling the user is left to the caller.
  if (topic < 1 || topic > Help_Topic_Count) return;
  const Help_Keyword_Lines& h = HELP_keyword_lines;
  // This loop counts from 1, unlike the one that fills the arrays: count and line are given the
  // topic number and the line number as people count them, without subtracting 1.
  for (int i = 1; i <= h.count(topic); ++i) write_info(h.line(topic, i).trimmed());
}

// Gives the topic a name leads to, whichever of its aliases is used: "Q_HKL" and "QHKL" both give
// 71. Knowing a name says nothing about a text for it; help_topic_written answers that separately.
int help_topic(std::string_view name) {
  const auto& m = topic_of_name();
  // Blanks around the name are removed before the search, since a padded name would not equal a
  // key. The letters are compared as they are, so a name in small letters has to be put in
  // capitals by the caller.
  const auto it = m.find(vx::rt::trim(name));
  // 0 can stand for "not found" because topics start at 1.
  return it == m.end() ? 0 : it->second;
}

// Counts the distinct names, not the topics: the four names of topic 2 that follow "ABSORPTION"
// and "ABSORPTION_CALC" count as well, while a name repeated in two rows would count once.
// "CREATE_PCR" is included although it is not in the keyword table.
int help_synonym_count() { return static_cast<int>(topic_of_name().size()); }

// Tells whether entries() has a text for the topic. It asks the source table and not
// HELP_keyword_lines, so the answer is the same before and after fill_keyword_help. The search is
// a plain walk, because the table is short and not sorted.
bool help_topic_written(int topic) {
  for (const auto& e : entries()) {
    if (e.first == topic) return true;
  }
  return false;
}

// Writes the help of the requested names in the order they are stored in the keyword table, and
// ends each name in one of three ways. Take "QHKL", "FOO" and "CELL": the first gives topic 71,
// which has a text, and that is written; the second gives 0 and the "unknown" message; the third
// gives topic 10, which has no text in entries(), and goes to not_available. A bad name does not
// stop the ones after it, and two names of one topic, such as "TITL" and "TITLE", write its text
// twice.
void write_keywords_help() {
  Tabrix_Debug::trace_routine("write_keywords_help");
  const Tabrix_Keyword_Vocabulary::Keyword_Table& t = Tabrix_Keyword_Vocabulary::keyword_table;
  // The count is held to the size of the name array, so the loop below cannot read past its end
  // even if requested_count is larger.
  const int n = std::min(t.requested_count, static_cast<int>(t.requested_names.size()));
  // With nothing requested there is no title, and the shared help lines are left untouched.
  if (n <= 0) return;
  // A request for as many names as there are keywords is taken as a request for the whole list and
  // gets a title. Only the number is compared, not the names, so a caller wanting the title has to
  // fill in exactly Keyword_Count names.
  if (n == Tabrix_Keyword_Vocabulary::Keyword_Count) {
    write_info("");
    write_info("  >>> LIST OF TABRIX KEYWORDS:");
    write_info("      -------------------------");
    write_info("");
  }
  // Has to come before the loop, which reads the shared lines through write_keyword_help_lines.
  // One load is enough for all the names.
  fill_keyword_help();
  for (int i = 0; i < n; ++i) {
    // The name is kept trimmed in its own string because it is used for the lookup and also in
    // both messages, where padding would leave a gap.
    const std::string name = vx::rt::trim(t.requested_names[static_cast<std::size_t>(i)].view());
    const int topic = help_topic(name);
    // 0 is tested first, since it means that no row knows the name, which is a different answer
    // from a known name without a text. The blank lines around the message set it apart from the
    // help texts before and after it.
    if (topic == 0) {
      write_info("");
      write_info(std::string(" ... unknown ").append(name).append(" keyword ..."));
      write_info("");
    } else if (topic == 34 || help_topic_written(topic)) {
      // Topic 34 comes here by its number, without asking help_topic_written, so the not_available
      // notice is not given for it. The other topics get here only when entries() has their text.
      write_keyword_help_lines(topic);
    } else {
      // Reached by a name that is in the name table but whose topic has no text. The message
      // carries the name as requested, not the first name of the topic, so the user recognizes it.
      Tabrix_Shell::not_available(std::string("the help text of ").append(name));
    }
  }
}

// Writes the about text held by Tabrix_Banner, independent of the help tables and of
// HELP_keyword_lines.
void write_about() {
  // The lines are set before they are read, on each call, so the loop does not rely on an earlier
  // call having prepared them.
  Tabrix_Banner::set_about_lines();
  for (const auto& l : Tabrix_Banner::about_lines) write_info(l.trimmed());
}

// Writes a fixed list of names and options for experts. The names shown here are not in
// help_synonyms(), so help_topic("WC"), for example, returns 0 and asking for its help gives the
// "unknown" message; a name added here does not become a help topic.
void write_expert_keywords() {
  // The braces make a temporary array of pointers to literals, which the range-based loop keeps
  // alive until it ends. The order of the strings is the order on the screen, and the empty ones
  // are the blank lines round the two headings.
  for (const char* l : {"", " > List of specific keywords (for experts only) :", "",
                        "  . DEBUG              :          access to debug mode (tabrix_debug.txt)",
                        "  . DEBUG_2            :          access to debug mode (level #2)",
                        "  . DEBUG_3            :          access to debug mode (level #3)",
                        "  . FIC                =          FILE import.cif",
                        "  . FIT                =          FILE import_trans.hkl",
                        "  . FSD                =          FILE import_shell_d.hkl",
                        "  . FST                =          FILE import_shell_theta.hkl",
                        "  . PDP                =          GEN_HKL theta_min=0. theta_max=120 pat",
                        "  . PDP_Cu             =          GEN_HKL theta_min=0. theta_max=120 pat (Ka Cu radiation)",
                        "  . SD7                =          SHELL d 0.77 7",
                        "  . ST25               =          SHELL theta 2.5 25.",
                        "  . GSG, SSG, SGG      =          SEARCH_GROUP get",
                        "  . WC                 =          WRITE_CELL", "",
                        " > List of expert options in tabrix.ini", "",
                        "  . distangle_out  =               1/0", "  . debug_level_2 =               1/0",
                        "  . debug_level_3 =               1/0", ""}) {
    // The strings go out as they stand, so the columns are lined up by the blanks inside the
    // literals, and a new line has to be padded by hand to match.
    write_info(l);
  }
}

}  // namespace Tabrix_Keyword_Help
