// One group of the magnetic space-group store in short form: lines of text or records of an unformatted unit.
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Database_internal.hpp"
#include "rt/binary.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Magnetic_Database {

namespace {

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::V3;

using detail::Name_Table;

// The heading texts shared by the text and the binary writer, so that both give a group the same
// labels.
struct Group_Texts {
  Text<34> bns, og;
  std::string transformation;  // trimmed; type 4 only
};

// The transformation stays empty unless the group is of type 4. Both writers test the type again
// before using it, so the conditions must agree.
Group_Texts group_texts(int g) {
  const auto& d = Magnetic_Group_Database;
  Group_Texts t;
  t.bns = std::string("BNS:").append(d.BNS_Number(g).trimmed()).append(" ").append(d.BNS_Symbol(g).trimmed());
  t.og = std::string(" OG:").append(d.OG_Number(g).trimmed()).append(" ").append(d.OG_Symbol(g).trimmed());
  if (d.Group_Type(g) == 4) t.transformation = detail::OG_BNS_Transformation_Text(g);
  return t;
}

// The texts of one description of group g, in the order of the listing.
struct Description_Texts {
  // The writers take their counts from the sizes of these lists, so a count cannot differ from the
  // number of entries that follow it.
  std::vector<Text<30>> operators, vectors;
  struct Site { int positions, multiplicity; Text<1> letter; std::vector<Text<35>> texts; };
  std::vector<Site> sites;
};

// Turns the stored numbers into text in the standard setting. The operator symbols depend on the
// axes setting of the symmetry module, so a Name_Table for the same group must be alive during the
// call. Pass og as true only for a type 4 group.
Description_Texts description_texts(int g, bool og) {
  const detail::Description_View v{g, og};
  Description_Texts t;
  for (int j = 1; j <= v.operators(); ++j) t.operators.emplace_back(v.operator_symbol(j));
  for (int k = 1; k <= v.vectors(); ++k) {
    Text<30> s;
    cs::Translation_Text(v.vector(k), s);
    t.vectors.push_back(s);
  }
  for (int s = 1; s <= v.sites(); ++s) {
    Description_Texts::Site site;
    // Equals the number of texts gathered below, which tells a reader how many entries follow the
    // site's heading.
    site.positions = v.positions(s);
    site.multiplicity = v.multiplicity(s);
    site.letter = v.letter(s);
    for (int q = 1; q <= site.positions; ++q) {
      M3<int> xyz{}, moment{};
      V3<float> offset{};
      v.position(s, q, xyz, moment, offset);
      Text<35> text;
      cs::Magnetic_Operator_Text(xyz, moment, offset, text);
      site.texts.push_back(text);
    }
    t.sites.push_back(site);
  }
  return t;
}

// Each list is preceded by its count, so a reader knows how far it runs. The og flag changes the
// headings only, not the order or the layout.
void write_description(int unit, const Description_Texts& t, bool og) {
  vx::rt::write(unit, "(a,i4)", og ? "# Operators (OG) :" : "# Operators:", static_cast<int>(t.operators.size()));
  for (const auto& s : t.operators) vx::rt::write(unit, "(a)", s.trimmed());
  vx::rt::write(unit, "(a,i4)", og ? "# Lattice vectors (OG):" : "# Lattice vectors:", static_cast<int>(t.vectors.size()));
  for (const auto& s : t.vectors) vx::rt::write(unit, "(a)", s.trimmed());
  vx::rt::write(unit, "(a,i4)", og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:", static_cast<int>(t.sites.size()));
  int n = 0;
  for (const auto& site : t.sites) {
    // Sites are numbered from 1 here, since the number is not part of the gathered texts.
    vx::rt::write(unit, "(a,i3,a,i4,i4,a)", "Wyckoff site #", ++n, ": ", site.positions, site.multiplicity,
                  site.letter.str());
    for (const auto& s : site.texts) vx::rt::write(unit, "(a)", s.trimmed());
  }
}

// Keeps the order of write_description but drops headings and site numbers. A reader finds its way
// by the counts alone, so each count must stay ahead of its list.
void write_description_records(int unit, const Description_Texts& t) {
  vx::rt::write_binary(unit, static_cast<int>(t.operators.size()));
  // Passed as the whole Text<30>, where the text form trims it.
  for (const auto& s : t.operators) vx::rt::write_binary(unit, s);
  vx::rt::write_binary(unit, static_cast<int>(t.vectors.size()));
  for (const auto& s : t.vectors) vx::rt::write_binary(unit, s);
  vx::rt::write_binary(unit, static_cast<int>(t.sites.size()));
  for (const auto& site : t.sites) {
    vx::rt::write_binary(unit, site.positions, site.multiplicity, site.letter);
    for (const auto& s : site.texts) vx::rt::write_binary(unit, s);
  }
}

}  // namespace

// Uses the group number directly as an index, so the store must be loaded and the number lie
// between 1 and Max_Magnetic_Groups.
void Write_Database_Group(int group, int unit) {
  const auto& d = Magnetic_Group_Database;
  // Must stand before description_texts is called, and covers both descriptions.
  const Name_Table names(group);
  const Group_Texts t = group_texts(group);
  vx::rt::write(unit, "(a,i5,a)", "Group Number:", group,
                std::string(" ").append(t.bns.trimmed()).append(" ").append(t.og.trimmed()));
  vx::rt::write(unit, "(a,i5)", "Group Type:", d.Group_Type(group));
  if (d.Group_Type(group) == 4) vx::rt::write(unit, "(a)", t.transformation);
  write_description(unit, description_texts(group, false), false);
  if (d.Group_Type(group) == 4) write_description(unit, description_texts(group, true), true);
}

// Has the same precondition and order as Write_Database_Group. The type record comes early because
// it tells a reader whether to expect a transformation and a second description: only type 4 has
// them.
void Write_Binary_Database_Group(int group, int unit) {
  const auto& d = Magnetic_Group_Database;
  const Name_Table names(group);
  const Group_Texts t = group_texts(group);
  vx::rt::write_binary(unit, group);
  vx::rt::write_binary(unit, d.Group_Type(group));
  vx::rt::write_binary(unit, t.bns);
  vx::rt::write_binary(unit, t.og);
  // The transformation is written at its own trimmed length, so unlike the two labels its size
  // varies from group to group.
  if (d.Group_Type(group) == 4)
    vx::rt::write_binary(unit, vx::rt::bin_text(t.transformation, static_cast<int>(t.transformation.size())));
  write_description_records(unit, description_texts(group, false));
  if (d.Group_Type(group) == 4) write_description_records(unit, description_texts(group, true));
}

}  // namespace ORVL_Magnetic_Database
