// Where a program finds another of the suite that it starts: beside itself, then in a folder it names, then on PATH.
#pragma once

#include <string>
#include <string_view>

namespace Companion_Program {

// The program `name` in the folder of the running program when it is an executable file there, else in `folder`
// (blank: none) when it is one there, else `name` itself, which the system looks for on PATH when it is started.
std::string find(std::string_view name, std::string_view folder = {});

}  // namespace Companion_Program
