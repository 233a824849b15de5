// Result files put under their names only when whole: written under a work name and renamed over the target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/iostat.hpp"

namespace Staged_Output {

// The name a file's lines go to before it is whole: the target's name with ".part" beside it, where a target that
// is a symbolic link stands for the file the link leads to (the link stays); the target itself when it is
// something that no file can replace (a device, a pipe).
std::string Work_Name(std::string_view target);

// Connects unit (formatted, for writing) to the work file of target; with append, what the target holds comes first.
// A failure's message carries the system's error text.
vx::rt::IoStatus Open(int unit, std::string_view target, bool append = false);

// Closes unit and puts its work file under the target's name. A file that did not take every line, or that cannot
// be renamed, is removed and leaves the target as it was; the status's message then gives the cause.
vx::rt::IoStatus Commit(int unit, std::string_view target);

// Closes unit and removes its work file: the target stays as it was.
void Discard(int unit, std::string_view target);

// The whole file target from lines (written as they are), through a free unit.
vx::rt::IoStatus Write_Lines(std::string_view target, const std::vector<std::string>& lines, bool append = false);

// The file from as the whole file target, through its work file: a copy that fails leaves the target as it was.
// A file from that is the target's work file itself is renamed.
vx::rt::IoStatus Copy(std::string_view from, std::string_view target);

// The system's error text of a failure ("No space left on device"), or its whole message when it has none.
std::string Cause(const vx::rt::IoStatus& status);

}  // namespace Staged_Output
