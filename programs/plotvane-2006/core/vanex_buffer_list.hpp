// The plotting program's buffer files (a title and a list of data files) and the kinds of its recent entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vanex_buffer_list {

// One data file of a buffer: its folder as the list gives it (blank for a bare name), its name, and the path read.
struct Buffer_Entry {
  std::string folder, file, path;
};

// The header (comments, and a COMMENT or TITLE line that becomes the multi-plot title) and the list, to the first
// blank line. A bare name is taken from the buffer's own folder. The list is read to one entry more than the store
// can hold. False with the message when the buffer cannot be read.
bool Read_Buffer_List(const std::string& buffer, char separator, std::vector<Buffer_Entry>& entries,
                      std::string& message);

// One listed file read into slot k of the store (the caller added it) as a data profile in the format word's layout;
// the message to show when the reader refused it.
std::string Read_Buffer_Profile(int k, const Buffer_Entry& entry, std::string_view word);

// What a recent entry opens by its extension; Unknown with the message for a name without one or of another kind.
enum class Recent_Kind { Buffer, Data, Profile, Unknown };
Recent_Kind Kind_Of_Recent(std::string_view name, std::string& message);

}  // namespace vanex_buffer_list
