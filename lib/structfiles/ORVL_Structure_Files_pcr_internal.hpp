// Structure files: the phase layout of a control file, shared by its phase reader and its phase locator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Files::detail {

inline constexpr std::string_view No_Phase_Message =
    " No Phase information was found in this PCR file. Please, check it! ";
inline constexpr std::string_view Locating_Failed_Message = " Locating Phases failed in this PCR. Please, check it!";

// The lines of a control file as its phase routines look at them: each line as stored, cut to
// Reader_Line_Width, and that copy left-adjusted with its trailing blanks dropped. Lines from 1.
class Pcr_Text {
 public:
  Pcr_Text(const Text_Lines& lines, int count);
  int count() const { return static_cast<int>(stored_.size()); }
  const std::string& stored(int i) const { return stored_[static_cast<std::size_t>(i - 1)]; }
  const std::string& work(int i) const { return work_[static_cast<std::size_t>(i - 1)]; }
  // A comment line ("!" first) or a blank one: neither holds data.
  bool passed_over(int i) const { return work(i).empty() || work(i).front() == '!'; }

 private:
  std::vector<std::string> stored_;
  std::vector<std::string> work_;
};

// The phase count the file declares and the line that gives it; Count is 0 when no line gives one.
struct Pcr_Phase_Count {
  int Count = 0;
  int Line = 0;
};

Pcr_Phase_Count Count_PCR_Phases(const Pcr_Text& text);

// The first line of each of the first `wanted` phases, in file order; fewer when the lines run out.
std::vector<int> Locate_PCR_Phase_Starts(const Pcr_Text& text, int wanted);

}  // namespace ORVL_Structure_Files::detail
