// The hard copies: the names proposed and the extension forced on the file name alone, the PostScript and SVG
// pictures of the view, the printed page, and the section's text equal to the text writer's for the same layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <string>

#include "Densovue_Export.hpp"
#include "Densovue_Iso.hpp"
#include "core/Densovue_Text_Maps.hpp"
#include "Staged_Output.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace EX = Densovue_Export;

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(16);
    make_plot_bitmap();
    session().display.section_layer = {1, 1, 9};
    SE::draw_density_section(session());
  }
  void TearDown() override { K::test::reset(); }
};

// The colour of the picture's first figure, and whether that figure is a filled one (the drawing's clear).
std::string first_colour(const std::string& ps, bool& filled) {
  const std::size_t at = ps.find(" setrgbcolor", ps.find("%%Page:"));
  if (at == std::string::npos) return {};
  const std::size_t line = ps.rfind('\n', at) + 1;
  const std::size_t next = ps.find(" setrgbcolor", at + 1);
  filled = ps.find("fill\n", at) < next;
  return ps.substr(line, at - line);
}

// The number of filled figures of the colour that open the picture: the page painted by the hard copy and the
// drawing's own clear.
int leading_fills(const std::string& ps, const std::string& colour) {
  int n = 0;
  std::size_t from = ps.find("%%Page:");
  for (;;) {
    const std::size_t at = ps.find(" setrgbcolor", from);
    if (at == std::string::npos) return n;
    const std::size_t line = ps.rfind('\n', at) + 1;
    const std::size_t next = ps.find(" setrgbcolor", at + 1);
    if (ps.substr(line, at - line) != colour || ps.find("fill\n", at) > next) return n;
    ++n;
    from = at + 1;
  }
}

// The picture's size: the window's shape as large as the kit's largest picture file allows.
std::pair<int, int> file_picture_size() {
  const int w = K::WInfoGrTarget(1), h = K::WInfoGrTarget(2);
  const double s = std::min(K::InfoGrHardcopy(101) / double(w), K::InfoGrHardcopy(102) / double(h));
  return {static_cast<int>(std::lround(w * s)), static_cast<int>(std::lround(h * s))};
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(Export, NamesAreProposedFromTheCodeAndGetTheirExtensionOnTheFileNameAlone) {
  for (const char* blank : {"", "   "}) {
    session().state.code = blank;
    EXPECT_EQ(EX::proposed_name(session(), "ps"), "densovue.ps");
    EXPECT_EQ(EX::proposed_name(session(), "svg"), "densovue.svg");
    EXPECT_EQ(EX::proposed_name(session(), "asc"), "densovue.asc");
  }
  session().state.code = "  quartz  ";
  EXPECT_EQ(EX::proposed_name(session(), "ps"), "quartz.ps");
  struct Case {
    const char* name;
    const char* ext;
    const char* forced;
  };
  for (const Case& c : {Case{"map.eps", "ps", "map.ps"}, Case{"map", "ps", "map.ps"}, Case{"map.", "asc", "map.asc"},
                        Case{"/home/first.last/map", "svg", "/home/first.last/map.svg"},
                        Case{"/home/first.last/a.b.eps  ", "ps", "/home/first.last/a.b.ps"},
                        Case{"C:\\first.last\\map", "ps", "C:\\first.last\\map.ps"}}) {
    EXPECT_EQ(EX::with_extension(c.name, c.ext), c.forced) << c.name;
  }
}

TEST_F(Export, PostScriptAndSvgPicturesOfTheViewAreWrittenUnderTheForcedNameACancelWritesNothing) {
  Scratch s("export_pictures");
  session().state.code = "";
  answer_file(s.job("map.eps"));
  EX::export_postscript(session());
  EXPECT_EQ(K::test::last_file_dialog().title, EX::File_Title);
  EXPECT_EQ(K::test::last_file_dialog().name, "densovue.ps");
  EXPECT_FALSE(fs::exists(s.job("map.eps")));
  ASSERT_TRUE(fs::exists(s.job("map.ps")));
  const std::string ps = text_of(s.job("map.ps"));
  EXPECT_EQ(ps.substr(0, 4), "%!PS");
  // The page is the picture's: the window's shape, as large as a picture file may be; a black screen paints it
  // black under the drawing.
  const auto [w, h] = file_picture_size();
  EXPECT_TRUE(w == K::Largest_Picture_Width || h == K::Largest_Picture_Height) << w << " x " << h;
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 " + std::to_string(w) + " " + std::to_string(h) + "\n"), std::string::npos)
      << ps.substr(0, 200);
  EXPECT_NE(ps.find("/PageSize [" + std::to_string(w) + " " + std::to_string(h) + "]"), std::string::npos);
  bool filled = false;
  EXPECT_EQ(first_colour(ps, filled), "0.0000 0.0000 0.0000");
  EXPECT_TRUE(filled);
  EXPECT_EQ(leading_fills(ps, "0.0000 0.0000 0.0000"), 2);
  EXPECT_EQ(count_of(ps, "image"), 0);

  answer_file(s.job("view"));
  EX::export_metafile(session());
  ASSERT_TRUE(fs::exists(s.job("view.svg")));
  const std::string svg = text_of(s.job("view.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // The contour lines of the view are in the picture as figures, with no copy of the screen's pixels over them.
  EXPECT_EQ(count_of(svg, "<image"), 0);
  EXPECT_GT(count_of(svg, "<path") + count_of(svg, "<polyline") + count_of(svg, "<line"), 10);
  // One figure of the picture for each line and text of the view's drawing.
  std::map<std::string, int> kinds;
  for (const auto& p : drawn()) ++kinds[p.kind];
  EXPECT_GT(kinds["line"], 100);
  EXPECT_EQ(count_of(svg, "<polyline") + count_of(svg, "<path"), kinds["line"]);
  EXPECT_EQ(count_of(svg, "<text"), kinds["text"]);

  cancel_file();
  EX::export_postscript(session());
  EXPECT_FALSE(fs::exists(s.job("densovue.ps")));
  EXPECT_EQ(std::distance(fs::directory_iterator(s.job("")), fs::directory_iterator{}), 2);
}

// A picture that cannot be written whole (its work file cannot be made) leaves the old file byte for byte and says so.
TEST_F(Export, AFailedPictureLeavesTheOldFileAsItWas) {
  Scratch s("export_failed");
  for (const std::string ext : {"ps", "svg"}) {
    SCOPED_TRACE(ext);
    const std::string target = s.job("old." + ext);
    write_text(target, "the old picture\n");
    fs::create_directories(Staged_Output::Work_Name(target) + "/in_the_way");
    answer_file(target);
    if (ext == "ps") EX::export_postscript(session());
    else EX::export_metafile(session());
    EXPECT_EQ(text_of(target), "the old picture\n");
    EXPECT_EQ(K::test::last_box().text.rfind("Error writing the file " + target + ": ", 0), 0u) << K::test::last_box().text;
    fs::remove_all(Staged_Output::Work_Name(target));
    // With the way clear the picture replaces it, and no work file stays.
    answer_file(target);
    if (ext == "ps") EX::export_postscript(session());
    else EX::export_metafile(session());
    EXPECT_NE(text_of(target), "the old picture\n") << K::test::last_box().text;
    EXPECT_FALSE(fs::exists(Staged_Output::Work_Name(target)));
  }
}

TEST_F(Export, TheIsoSurfaceViewIsDrawnAgainIntoThePictureInItsDepthColours) {
  Scratch s("export_iso");
  set_statistics();
  session().state.code = "no_such_job";
  session().state.work_dir = s.job("");
  Densovue_Iso::enter_iso_view(session());
  ASSERT_GT(session().display.surface_point_count, 30);
  const int pictures = session().picture.pictures_drawn;
  answer_file(s.job("iso.ps"));
  EX::export_postscript(session());
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
  const std::string ps = text_of(s.job("iso.ps"));
  int depth_figures = 0;
  for (int index = Densovue_Iso::Nearest_Colour; index <= Densovue_Iso::Farthest_Colour; ++index) {
    const int rgb = K::IGrInfoPalette(index);
    char colour[64];
    std::snprintf(colour, sizeof colour, "%.4f %.4f %.4f setrgbcolor", (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                  ((rgb >> 16) & 0xFF) / 255.0);
    depth_figures += count_of(ps, colour);
  }
  EXPECT_GT(depth_figures, 10);
  EXPECT_EQ(count_of(ps, "image"), 0);
}

TEST_F(Export, ALightScreenPrintsOnWhiteADarkOneUpToBlue61OnItsOwnColour) {
  Scratch s("export_backgrounds");
  struct Case {
    int rgb;  // red + 256 green + 65536 blue
    const char* colour;
    int fills;
  };
  // The page fill of the hard copy comes first only for the dark ones; the white case runs first, on the kit's own
  // page setting.
  for (const Case& c : {Case{0xFFFFFF, "1.0000 1.0000 1.0000", 1}, Case{0x3D3D3C, "0.2353 0.2392 0.2392", 2},
                        Case{0x0000FF, "1.0000 0.0000 0.0000", 2}}) {
    session().display.background_rgb = c.rgb;
    K::IGrPaletteRGB(DS::Background_Index, c.rgb & 0xFF, (c.rgb >> 8) & 0xFF, (c.rgb >> 16) & 0xFF);
    const std::string name = s.job("background_" + std::to_string(c.rgb) + ".ps");
    answer_file(name);
    EX::export_postscript(session());
    const std::string ps = text_of(name);
    bool filled = false;
    EXPECT_EQ(first_colour(ps, filled), c.colour) << c.rgb;
    EXPECT_EQ(leading_fills(ps, c.colour), c.fills) << c.rgb;
  }
}

TEST_F(Export, ThePrintedViewIsOnePageAndTheSectionTextIsTheWritersOwn) {
  Scratch s("export_print");
  K::test::printer_file(s.job("page.pdf"));
  EX::print_view(session());
  K::test::printer_file("");
  ASSERT_TRUE(fs::exists(s.job("page.pdf")));
  const std::string pdf = text_of(s.job("page.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(count_of(pdf, "/Type /Page\n") + count_of(pdf, "/Type /Page\r") + count_of(pdf, "/Type /Page/") +
                count_of(pdf, "/Type /Page "),
            1);

  // The text output of a summed view still lists the plain layer; the input's text-map name is kept.
  session().state.text_map_file = "input.map";
  session().state.code = "job";
  session().display.slab_mode = true;
  answer_file(s.job("section.txt"));
  EX::export_section_ascii(session());
  EXPECT_EQ(K::test::last_file_dialog().name, "job.asc");
  EXPECT_EQ(session().state.text_map_file, "input.map");
  ASSERT_TRUE(fs::exists(s.job("section.asc")));
  session().state.text_map_file = s.job("reference.asc");
  Densovue_Text_Maps::write_section_text_file(session());
  EXPECT_EQ(text_of(s.job("section.asc")), text_of(s.job("reference.asc")));

  // A file that cannot be opened is said.
  answer_file(s.job("missing/section"));
  EX::export_section_ascii(session());
  EXPECT_EQ(K::test::last_box().text, Densovue_Text_Maps::Ascii_Open_Failed);
}
