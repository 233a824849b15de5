// The calculator's batch run: the lines of a keyword file identified into requests, then carried out in one fixed
// order whatever the order of the lines.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Batch {

// Every request and option off, as at start-up.
void reset_requests();

// One keyword-file line, already left-adjusted, upper-cased and cut before its first "!": its values are taken
// and its request recorded. SFAC takes its UNIT line from unit. Unknown keywords are ignored without a message.
void identify_batch_line(const std::string& line, int unit);
// Reads the keyword file open on unit to its end, then closes it. A record that cannot be read ends the reading
// with "Error reading file" between empty lines (the run then ends with status 1): false.
bool read_qvl_input_file(int unit);
void write_read_error_lines();
// The steps of the batch in their order.
void run_keywords();

}  // namespace Tabrix_Batch
