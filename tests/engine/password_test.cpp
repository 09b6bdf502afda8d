// Traditional encryption's header check lets one wrong password in 256
// through; the data's CRC then tells, and the user is asked again.
#include <gtest/gtest.h>

#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace {

// No number repeats among the rows, since 10007 is prime and i stays below it: i = 1 gives 7919, i
// = 2 gives 15838 - 10007 = 5831.
const Bytes kTexture = [] {
  Bytes s;
  for (int i = 0; i < 3000; ++i) s += "pixel row " + std::to_string(i * 7919 % 10007) + "\n";
  return s;
}();

TEST(Passwords, AWrongPasswordThatPassesTheHeaderCheckIsAskedAgain) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  const std::string wrong = WrongPasswordPassingTheHeaderCheck(kTexture, "right");
  struct Case {
    const char* name;
    // Stored data decrypted wrongly is still readable, so only the CRC can tell; deflated data may
    // already fail to inflate.
    bool deflate;
    // Null gives none; otherwise it points into wrong, which must outlive the table.
    const char* in_advance;
    // Answers in the order asked, across both entries: six wrong ones are three for a.bmp and
    // three for b.bmp.
    std::vector<std::string> typed;
    int32_t count;
    // The number counts the questions for one entry and starts again at 1 for the next; a password
    // given in advance uses up none.
    std::vector<std::string> events;
  } cases[] = {
      {"TypedFirstDeflated", true, nullptr, {wrong, "right"}, 2, {"password 1 a.bmp", "password 2 a.bmp"}},
      {"TypedFirstStored", false, nullptr, {wrong, "right"}, 2, {"password 1 a.bmp", "password 2 a.bmp"}},
      {"GivenInAdvance", true, wrong.c_str(), {"right"}, 2, {"password 1 a.bmp"}},
      {"ThreeTimesWrong",
       false,
       nullptr,
       {wrong, wrong, wrong, wrong, wrong, wrong},
       0,
       {"password 1 a.bmp", "password 2 a.bmp", "password 3 a.bmp", "skipped password a.bmp", "password 1 b.bmp",
        "password 2 b.bmp", "password 3 b.bmp", "skipped password b.bmp"}},
  };
  for (const Case& c : cases) {
    // The second entry shares the password: once it has worked it is not asked again.
    Bytes zip = reference::WriteZip(
        {Entry("a.bmp", kTexture, c.deflate, "right"), Entry("b.bmp", kTexture, c.deflate, "right")});
    Request request;
    request.password = c.in_advance;
    request.typed = c.typed;
    Outcome run = ExtractArchive(std::string("Passwords") + c.name, zip, request);
    EXPECT_EQ(run.count, c.count) << c.name;
    EXPECT_EQ(run.recorder.events, c.events) << c.name;
    Files expected;
    // With a count of 0 the expected set stays empty, so a file left from a failed attempt fails
    // the test.
    if (c.count == 2) expected = {{"a.bmp", kTexture}, {"b.bmp", kTexture}};
    EXPECT_TRUE(run.files == expected) << c.name << ": " << run.files.size() << " files";
  }
}

}  // namespace
