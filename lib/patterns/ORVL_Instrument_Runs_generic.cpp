// The generic record of the newer V35 run layout: every named parameter of the header, and its listing.
#include <algorithm>
#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;

namespace {

// Replacing the whole section with a default one leaves no count, name or value of an earlier read
// behind.
template <typename Section>
void clear_section(Section& s) {
  s = Section{};
}

void reset(Generic_Numor& g) { g = Generic_Numor{}; }

// The values of the last F block read, named from its comment lines after the first, five names of 16 a line.
void fill_real_section(Real_Section& s) {
  clear_section(s);
  // The smaller of the count and the array size is the limit, so the copy below cannot run past
  // the values held.
  const int n = std::min(Block_Real_Count, Block_Reals.size());
  if (n < 1) return;
  s.count = n;
  s.names.allocate(n);
  s.values.allocate(n);
  for (int i = 1; i <= n; ++i) s.values(i) = Block_Reals(i);
  int k = 0;
  const int lines = std::min(Block_Text_Count, Block_Text.size());
  for (int l = 2; l <= lines && k < n; ++l)
    for (int f = 0; f < 5 && k < n; ++f) s.names(++k) = Block_Text(l).sub(16 * f + 1, 16 * f + 16);
}

}  // namespace

// The steps depend on each other through shared block tables: the marks are counted, the layout is
// checked, the blocks are located, and only then can the reads use Block_First and Block_Last. The
// record is reset first, so a failed read does not leave data of an earlier run in it.
void Read_Generic_Numor_V35(std::string_view file_name, Generic_Numor& num) {
  reset(num);
  Instrm_Error = false;
  const std::string path = vx::rt::trim(file_name);
  Run_Lines lines;
  int n = 0;
  if (!detail::load_run_file(path, lines, n)) {
    fail(" Problems trying to read the numor for V35 Instrument in file " + path);
    return;
  }
  Count_Block_Marks(lines, n);
  // The list gives the expected number of blocks of each kind, in the order of the first index of
  // Block_First: one R block (1), two A blocks (2), six F blocks (4) and one J block (6) are read
  // below.
  if (!detail::counts_match({1, 2, 1, 6, 0, 1, 0})) {
    fail("This numor: " + path + " does not correspond with V35 Format");
    return;
  }
  Locate_Blocks(lines, n);
  int third = 0;
  Read_R_Block(lines, Block_First(1, 1), Block_Last(1, 1), num.numor, third);
  // The full length of blanks lets the fixed cuts below stay inside the string however short the
  // block is. It is refilled before the second read so that no text of the first block lingers.
  std::string buffer(1024, ' ');
  int m = 0;
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), m, TextRef(buffer));
  if (m > 0) {
    // The header text has fixed columns: 4 characters of instrument, 10 of experiment name and 18
    // of date, 32 in all.
    num.instrument = buffer.substr(0, 4);
    num.experiment_name = buffer.substr(4, 10);
    num.date = buffer.substr(14, 18);
  }
  buffer.assign(1024, ' ');
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), m, TextRef(buffer));
  Text_Section& si = num.sample_information;
  // A short text holds just the title. The four names are still set, but only the first gets a
  // text.
  if (m >= 1 && m <= 80) {
    si.count = 4;
    si.names.allocate(4);
    si.texts.allocate(4);
    const char* names[] = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    for (int i = 1; i <= 4; ++i) si.names(i) = names[i - 1];
    const std::string text = vx::rt::trim(buffer.substr(0, 80));
    si.texts(1) = text;
    num.title = text;
  } else if (m > 80) {
    // The text held is at most the buffer's; a longer count cannot name more entries than it holds.
    const int held = std::min(m, 1024);
    const int entries = held / 80 + held % 80;
    si.count = entries;
    si.names.allocate(entries);
    si.texts.allocate(entries);
    std::string rest = buffer;
    for (int e = 1; e <= entries; ++e) {
      // Each entry ends at a tab and is cut to 80 characters. Once no tab is left, entry stays
      // empty and so do the texts that follow.
      const size_t tab = rest.find('\t');
      std::string entry;
      if (tab != std::string::npos) {
        entry = rest.substr(0, std::min<size_t>(tab, 80));
        rest = rest.substr(tab + 1);
      }
      // Only the first colon separates name from text, so "Start: 10:30" gives the name "Start"
      // and the text keeps its own colon. An entry without a colon is all text.
      const size_t colon = entry.find(':');
      if (colon == std::string::npos) {
        si.texts(e) = vx::rt::trim(entry);
      } else {
        si.names(e) = entry.substr(0, std::min<size_t>(colon, 40));
        si.texts(e) = vx::rt::trim(entry.substr(colon + 1));
      }
    }
  }
  // The order here is that of the F blocks in the run file; changing one without the other would
  // put values under the wrong heading.
  Real_Section* sections[] = {&num.optics_reactor_parameters, &num.monochromator_motors,
                              &num.diffractometer_motors,     &num.detector_das_parameters,
                              &num.acquisition_parameters,    &num.sample_status};
  for (int b = 1; b <= 6; ++b) {
    // Each read puts its values in the shared Block_Reals and Block_Text, so they must be copied
    // into their section before the next block is read.
    Read_F_Block(lines, Block_First(4, b), Block_Last(4, b));
    fill_real_section(*sections[b - 1]);
  }
  Read_J_Block(lines, Block_First(6, 1), Block_Last(6, 1));
  const int nj = std::min(Block_Integer_Count, Block_Integers.size());
  if (nj >= 1) {
    Integer_Section& c = num.counts_information;
    c.count = nj;
    // A single name serves the whole list of counts, so names and values differ in size here,
    // unlike in the real sections.
    c.names.allocate(1);
    c.names(1) = " N. of Counts";
    c.values.allocate(nj);
    for (int i = 1; i <= nj; ++i) c.values(i) = Block_Integers(i);
  }
}

// Without a unit the listing goes to unit 6, by Fortran custom the standard output.
void Write_Generic_Numor(const Generic_Numor& g, std::optional<int> unit) {
  const int u = unit.value_or(6);
  using vx::rt::write;
  write(u, "(a)", "#### Numor Information ####");
  write(u, "(a,a)", "Numor: ", detail::numor_text(g.numor));
  std::string line = "Instrument: " + g.instrument.trimmed();
  // Padding or cutting to 49 characters makes "Date: " start in column 50 whatever the length of
  // the instrument name.
  line.resize(49, ' ');
  write(u, "(a,a,a)", line, "Date: ", g.date.trimmed());
  write(u, "(a,a)", "Experimental Name: ", g.experiment_name.trimmed());
  write(u, "(a)", " ");
  write(u, "(a)", "#---- Sample Information ----#");
  const Text_Section& si = g.sample_information;
  // The smallest of the three sizes is the limit, so a record whose count and arrays disagree is
  // not read past its end.
  for (int i = 1; i <= std::min({si.count, si.names.size(), si.texts.size()}); ++i)
    write(u, "(a,a,a)", si.names(i).trimmed(), ": ", si.texts(i).trimmed());
  write(u, "(a)", " ");
  auto reals = [u](const char* heading, const Real_Section& s, const char* fmt) {
    write(u, "(a)", std::string(heading));
    // Values with a blank name are left out of the listing, though they stay in the record.
    for (int i = 1; i <= std::min({s.count, s.names.size(), s.values.size()}); ++i)
      if (!s.names(i).blank()) write(u, fmt, s.names(i).trimmed(), ": ", s.values(i));
    write(u, "(a)", " ");
  };
  const std::string inst = g.instrument.trimmed();
  // The sections from here on depend on the instrument; a name other than these two gets only the
  // general part and the sample information.
  if (inst == "V35") {
    reals("#---- Diffractometer Optics and Reactor Parameters ----#", g.optics_reactor_parameters, "(a,a,g15.8)");
    reals("#---- Monochromator Motor Parameters ----#", g.monochromator_motors, "(a,a,g15.8)");
    reals("#---- Diffractometer Motor Parameters ----#", g.diffractometer_motors, "(a,a,g15.8)");
    reals("#---- Detector and DAS Parameters ----#", g.detector_das_parameters, "(a,a,g15.8)");
    reals("#---- Data Acquisition Parameters ----#", g.acquisition_parameters, "(a,a,g15.8)");
    reals("#---- Sample Status ----#", g.sample_status, "(a,a,g15.8)");
    write(u, "(a)", "#---- Counts Information ----#");
    const Integer_Section& c = g.counts_information;
    const std::string name = c.names.size() >= 1 ? c.names(1).trimmed() : std::string();
    // What is printed is how many counts there are, not the counts themselves, and 0 when the
    // section was not filled.
    write(u, "(a,a,i8)", name, ": ", c.names.size() >= 1 ? c.count : 0);
    write(u, "(a)", " ");
  } else if (inst == "P8T") {
    write(u, "(a)", "#---- Data Acquisition Flags ----#");
    const Integer_Section& f = g.acquisition_flags;
    for (int i = 1; i <= std::min({f.count, f.names.size(), f.values.size()}); ++i)
      if (!f.names(i).blank()) write(u, "(a,a,i6)", f.names(i).trimmed(), ": ", f.values(i));
    write(u, "(a)", " ");
    reals("#---- Data Acquisition Parameters ----#", g.acquisition_parameters, "(a,a,g15.4)");
    write(u, "(a)", "#---- Counts Information ----#");
    const Integer_Section& c = g.counts_information;
    // Three lines are written even if fewer entries exist; a missing one has a blank name and the
    // value 0. The second and third are scaled: 120000 is shown as 2 and 5000 as 5.
    for (int i = 1; i <= 3; ++i) {
      const bool there = i <= std::min(c.names.size(), c.values.size());
      const std::string name = there ? c.names(i).trimmed() : std::string();
      float v = there ? static_cast<float>(c.values(i)) : 0.0f;
      if (i == 2) v = v / 60000.0f;
      if (i == 3) v = v * 0.001f;
      write(u, "(a,a,g15.4)", name, ": ", v);
    }
    write(u, "(a)", " ");
  }
}

}  // namespace ORVL_Instrument_Runs
