// The fixtures of the request-keyword tests and of the commands that read the requests: fresh settings for each
// test, a keyword line handed to the request reader with its screen lines given back, and the checks on the
// request set.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace vxtest {

class RequestKeywordTest : public UnitListingTest {
 protected:
  explicit RequestKeywordTest(const std::string& prefix) : UnitListingTest(prefix) {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // A line already in upper case, as the reader gets it when nothing was typed.
  Lines take_upper(const std::string& name, const std::string& line) {
    return Capture(6, [&] { Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(line), false); });
  }
  // The line as typed (the keywords that keep a spelling read it back); the keyword's canonical name is given.
  Lines take_typed(const std::string& name, const std::string& typed) {
    Tabrix_Line_Parser::Test_Writes::typed_line = typed;
    return take_upper(name, vx::rt::upper(typed));
  }
  static bool requested(const std::string& name) { return Tabrix_Request_Keywords::Test_Writes::keyword_requests.count(name) != 0; }
  static bool has(const Lines& out, const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
};

// The tests of the commands that read what a request keyword stored: the requests cleared on both sides of each
// test as well.
class RequestDataTest : public RequestKeywordTest {
 protected:
  using RequestKeywordTest::RequestKeywordTest;
  void SetUp() override {
    RequestKeywordTest::SetUp();
    Tabrix_Request_Dispatch::reset_request_data();
  }
  void TearDown() override {
    Tabrix_Request_Dispatch::reset_request_data();
    RequestKeywordTest::TearDown();
  }
};

// The same for the commands that write their files into the working folder: each test runs in its own folder and
// gives the previous one back.
class RequestDataFolderTest : public RequestDataTest {
 protected:
  using RequestDataTest::RequestDataTest;
  void SetUp() override {
    RequestDataTest::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    RequestDataTest::TearDown();
  }
  std::filesystem::path previous_;
};

}  // namespace vxtest
