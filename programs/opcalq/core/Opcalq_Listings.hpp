// The space-group calculator's four listings of the current group: Wyckoff positions, operator symbols, extinctions, an orbit.
#pragma once

#include <string>
#include <string_view>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Opcalq_Listings {

using ORVL_Crystallographic_Symmetry::Space_Group;

// The operator-list choice of the radio group: 1 full list, 2 reduced set, 3 no centring.
// The number of operators it selects: the multiplicity, the reduced set, or the reduced set doubled when the group
// is centrosymmetric.
int operator_count(const Space_Group& group, int choice);

// Each routine rebuilds the listing text (Listing_Text); the dialog shows it.

// The positions from the last letter down to "a", three coordinate texts a line, only the first line of a position
// carrying its multiplicity and letter. An empty text for a group without Wyckoff positions.
void write_special_positions(const Space_Group& group);
// One "SymmOp" line for each of the first d operators with its symmetry-element symbol: no heading, no line end after
// the last.
void write_operator_symbols(const Space_Group& group, int d);
// The extinction conditions the library finds for the group.
void write_extinction_rules(const Space_Group& group);
// The orbit of the position typed in field 1042 (the first three numbers of the text); false, with the message to
// show in error and the listing left alone, when the text does not start with three numbers.
bool write_atom_orbit(std::string_view atom_text, const Space_Group& group, std::string& error);

}  // namespace Opcalq_Listings
