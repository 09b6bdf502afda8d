// Pending files on Windows: the first creates of two requests at once, the
// second made while the first is between its file's create and what it does
// next, before either knows whether the system can withdraw a delete on
// close. Whichever file a create hands out must take its name.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/file_system.h"
#include "tests/engine/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Create {
  std::string path;
  bool exists = false;
  std::unique_ptr<zipfmt::OutputFile> file;
};

Create first, second;
int interleaved = 0;

void SecondCreate() {
  if (interleaved++ == 0) second.file = zipfmt::OutputFile::CreatePending(second.path, second.exists);
}

TEST(PendingFiles, EachOneHandedOutTakesItsNameWhenTwoFirstCreatesMeet) {
  const fs::path scratch = Scratch("PendingCreates");
  first.path = Utf8(scratch / "texture0.bmp");
  second.path = Utf8(scratch / "texture1.bmp");
  zipfmt::pending_create_interleave = &SecondCreate;
  first.file = zipfmt::OutputFile::CreatePending(first.path, first.exists);
  zipfmt::pending_create_interleave = nullptr;
  // This process's copy of the engine makes no other pending file.
  ASSERT_EQ(interleaved, 2) << "a pending create came before this one";
  for (Create* create : {&first, &second}) {
    EXPECT_FALSE(create->exists) << create->path;
    if (!create->file) {
      EXPECT_FALSE(fs::exists(FromUtf8(create->path))) << create->path << ": a file that cannot wait unnamed goes";
      continue;
    }
    ASSERT_TRUE(create->file->Write("texture\n", 8)) << create->path;
    EXPECT_TRUE(create->file->Name(create->path, false, [] { return std::string(); })) << create->path;
    EXPECT_TRUE(create->file->Close()) << create->path;
    create->file.reset();
    EXPECT_EQ(ReadAll(FromUtf8(create->path)), "texture\n") << create->path;
  }
}

}  // namespace
#endif
