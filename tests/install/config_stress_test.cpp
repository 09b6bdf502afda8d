// The configuration file under stress, end to end: the target check and
// the entry writer on odd and hostile files and with the file or folder
// held against writing. The user must get a clear message and the file
// must keep every byte except the complete keys written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "tests/support/host_command_win.h"
#endif

#include "install/entry_writer.h"
#include "install/profile.h"
#include "install/target_check.h"
#include "tests/install/config_test_support.h"
#include "tests/support/recording_window_side.h"

namespace {

using config_test::ReadBytes;
using config_test::ScratchFolder;
using config_test::WriteBytes;
namespace fs = std::filesystem;
namespace profile = installer_profile;

// How the case keeps the installer from the file while it runs.
enum class Hold { None, LockedByOtherHandle, ReadOnlyFile, ReadOnlyFolder };

struct StressCase {
  const char* name;
  std::function<std::string()> file;
  Hold hold = Hold::None;
  // The target check's message and status when it fails; empty when it succeeds.
  std::string message = {}, status = {};
  int32_t variation_index = 0;   // found by the check; when it fails, the writer is still tried on 1
  std::string write_error = {};  // the writer's exception text; empty when it succeeds
};

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

const std::string kReference = Crlf({"[fltsim.0]", "title=Keswin Orvex", "sim=Orvex", ""});

std::string LargeFile() {
  // About 10 MB: 2000 variation sections of 60 keys each.
  std::string out = kReference;
  out.reserve(10 << 20);
  for (int n = 1; n <= 2000; ++n) {
    out += "[fltsim." + std::to_string(n) + "]\r\nui_variation=Livery " + std::to_string(n) + "\r\n";
    for (int k = 0; k < 60; ++k)
      out += "param_" + std::to_string(k) + "=value " + std::to_string(n * k) + " of a long line of text\r\n";
    out += "\r\n";
  }
  return out;
}

// Every byte value but NUL, in an order that makes lines of all lengths.
std::string BinaryJunk() {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 73 + 11) % 255 + 1);
  return kReference + junk + "\r\n[General]\r\natc_type=ORVEX\r\n" + junk;
}

std::string Utf16Le(const std::string& narrow) {
  std::string out = "\xFF\xFE";
  for (char c : narrow) out += std::string{c, '\0'};
  return out;
}

const std::vector<StressCase>& Cases() {
  const std::string unreadable =
      "Error: Cant read Aircraft.cfg file, it is in use by another program or access is denied !!!\n"
      "Close the program that holds it and start the installer again.";
  const std::string unreadable_status = "Error-Cant read Aircraft.cfg file!";
  const std::string refused = "Unable to write to .\\Aircraft.cfg";
  static const std::vector<StressCase> cases{
      {"locked by another handle", [] { return kReference; }, Hold::LockedByOtherHandle, unreadable, unreadable_status,
       0, refused},
      {"read-only file", [] { return kReference; }, Hold::ReadOnlyFile, "", "", 1, refused},
      {"read-only folder", [] { return kReference; }, Hold::ReadOnlyFolder, "", "", 1, refused},
      {"10 MB with 2000 sections", LargeFile, Hold::None, "", "", 2001},
      {"binary junk", BinaryJunk, Hold::None, "", "", 1},
      {"NUL bytes", [] { return kReference + std::string("[fltsim.1]\r\nsim=Or\0vex\r\n", 24); }, Hold::None,
       "Error: Aircraft.cfg holds NUL bytes, it may be damaged !!!\n"
       "The installer leaves it as it is. Repair it or put back a copy, then start the installer again.",
       "Error-Aircraft.cfg holds NUL bytes!", 0, ""},
      {"no line break at the end", [] { return "[fltsim.0]\r\nsim=Orvex\r\n\r\n[fltsim.1]\r\nsim=Orvex"; }, Hold::None,
       "", "", 2},
      {"very long lines",
       [] {
         return Crlf({"[fltsim.0]", "sim=Orvex", "description=" + std::string(1 << 20, 'd'), std::string(1 << 20, 'x'),
                      "[fltsim.1]", "ui_variation=" + std::string(5000, 'q')});
       },
       Hold::None, "", "", 2},
      {"UTF-16LE with its byte-order mark",
       [] {
         return Utf16Le(kReference + Crlf({"[fltsim.1]", "sim=Orvex"}));
       },
       Hold::None, "", "", 2},
      {"UTF-8 with its byte-order mark",
       [] {
         return "\xEF\xBB\xBF" + Crlf({"[fltsim.1]", "sim=Orvex", ""}) + kReference;
       },
       Hold::None,
       "Error: Aircraft.cfg starts with a UTF-8 byte-order mark, which Windows cannot read !!!\n"
       "Save it as ANSI text (without the mark) and start the installer again.",
       "Error-Aircraft.cfg is saved as UTF-8 !", 0, ""},
  };
  return cases;
}

#ifdef _WIN32
std::string UnixPath(const std::string& name) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  const auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!to_unix) return "";
  char* path = to_unix(fs::absolute(name).wstring().c_str());
  std::string out = path ? path : "";
  HeapFree(GetProcessHeap(), 0, path);
  return out;
}

bool Writable(const std::string& name, bool folder) {
  HANDLE h = folder ? CreateFileA((name + "\\probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr)
                    : CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}
#endif

// Makes a file or folder immutable, which stops even root (who runs the
// tests in CI, and whom write bits do not stop), or takes that back.
bool SetImmutable(const std::string& name, bool folder, bool on) {
#ifdef _WIN32
  const std::string path = UnixPath(name);
  if (path.empty()) return false;
  // Once chattr has ended, the next open sees what it did.
  const std::string command = std::string("/usr/bin/chattr ") + (on ? "+i '" : "-i '") + path + "' 2>/dev/null";
  return host_command::Run(command) == 0 && Writable(name, folder) != on;
#else
  (void)folder;
  return std::system(("chattr " + std::string(on ? "+i '" : "-i '") + name + "' 2>/dev/null").c_str()) == 0;
#endif
}

// Keeps the file or folder from being written for the life of the object;
// false from Active() when this platform cannot arrange it.
class HoldGuard {
 public:
  explicit HoldGuard(Hold hold) : hold_(hold) {
    switch (hold) {
      case Hold::None:
        active_ = true;
        break;
      case Hold::LockedByOtherHandle:
#ifdef _WIN32
        // Share mode 0: what a program that holds the file open does to every other opener.
        handle_ = CreateFileA("Aircraft.cfg", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        active_ = handle_ != INVALID_HANDLE_VALUE;
#endif
        break;  // POSIX has no locks that stop another reader
      case Hold::ReadOnlyFile:
        active_ = SetImmutable("Aircraft.cfg", false, true);
        break;
      case Hold::ReadOnlyFolder:
        active_ = SetImmutable(".", true, true);
        break;
    }
  }
  ~HoldGuard() {
    if (!active_) return;
#ifdef _WIN32
    if (hold_ == Hold::LockedByOtherHandle) CloseHandle(handle_);
#endif
    if (hold_ == Hold::ReadOnlyFile) {
      EXPECT_TRUE(SetImmutable("Aircraft.cfg", false, false));
    }
    if (hold_ == Hold::ReadOnlyFolder) {
      EXPECT_TRUE(SetImmutable(".", true, false));
    }
  }
  HoldGuard(const HoldGuard&) = delete;
  HoldGuard& operator=(const HoldGuard&) = delete;
  bool Active() const { return active_; }

 private:
  Hold hold_;
  bool active_ = false;
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

std::vector<std::string> Lines(const std::string& bytes) {
  std::string text = bytes;
  if (text.rfind("\xFF\xFE", 0) == 0) {
    text.clear();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      if (i < text.size() || start < i) lines.push_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

bool IsEntryLine(const std::string& line, const std::string& section) {
  if (line == "[" + section + "]" || line.empty()) return true;  // the header; the blank after the CR LF value
  for (const auto& row : profile::Entry)
    if (line.rfind(std::string(row.key) + "=", 0) == 0) return true;
  return false;
}

// The lines as Wine's profile functions write them back: trimmed, without
// blank lines. They rewrite the whole file on every write, where Windows
// edits the file in place, so under Wine only this form is kept.
std::vector<std::string> WineForm(std::vector<std::string> lines) {
  std::vector<std::string> out;
  for (auto& l : lines) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; };
    while (!l.empty() && blank(l.back())) l.pop_back();
    size_t b = 0;
    while (b < l.size() && blank(l[b])) ++b;
    if (b < l.size()) out.push_back(l.substr(b));
  }
  return out;
}

// Where the two files differ, only lines of the entry came or went.
::testing::AssertionResult OnlyEntryChanged(std::vector<std::string> a, std::vector<std::string> b,
                                            const std::string& section) {
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  std::vector<std::string> kept_a, kept_b;
  for (size_t i = head; i < a.size() - tail; ++i)
    if (!IsEntryLine(a[i], section)) kept_a.push_back(a[i]);
  for (size_t i = head; i < b.size() - tail; ++i)
    if (!IsEntryLine(b[i], section)) kept_b.push_back(b[i]);
  if (kept_a == kept_b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "lines other than the entry's changed near line " << head + 1;
}

TEST(ConfigStress, ClearMessageAndNoByteLost) {
  for (const auto& backend : config_test::Backends()) {
    for (const StressCase& c : Cases()) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
      ScratchFolder folder;
      fs::create_directory("orx-qal-data");
      const std::string original = c.file();
      WriteBytes("Aircraft.cfg", original);
      const bool profile = backend.name != std::string("portable");
      const std::string& write_error = c.write_error;
      std::string after;
      {
        HoldGuard hold(c.hold);
        if (!hold.Active()) continue;  // see HoldGuard for why

        RecordingWindowSide ui;
        ui.confirm_answers = {ModalAnswer::No};
        InstallState state;
        TargetCheck(ui, backend.open, state);
        if (c.message.empty()) {
          EXPECT_EQ(ui.events, std::vector<std::string>{});
        } else {
          EXPECT_EQ(ui.events,
                    (std::vector<std::string>{"message: " + c.message, "status: " + c.status, "disable install"}));
        }
        EXPECT_EQ(state.VariationIndex, c.variation_index);
        if (state.VariationIndex == 0) state.VariationIndex = 1;  // the writer on its own, as if the check let it

        std::string error;
        try {
          if (c.message.empty() || !write_error.empty()) WriteVariationEntry(ui, backend.open, state);
        } catch (const EIniFileException& e) {
          error = e.what();
        }
        EXPECT_EQ(error, write_error);
      }
      after = ReadBytes("Aircraft.cfg");
      if (!write_error.empty() || !c.message.empty()) {
        EXPECT_TRUE(after == original) << "the file changed";
      } else {
        const std::string section = "fltsim." + std::to_string(c.variation_index);
        if (!profile)
          EXPECT_TRUE(OnlyEntryChanged(Lines(original), Lines(after), section));
        else
          EXPECT_TRUE(OnlyEntryChanged(WineForm(Lines(original)), WineForm(Lines(after)), section));
        auto ini = backend.open(".\\Aircraft.cfg");
        EXPECT_EQ(ini->ReadString(section, "ui_variation", ""), profile::VariationName);
        EXPECT_EQ(ini->ReadString(section, "texture", ""), std::to_string(c.variation_index));
        EXPECT_EQ(ini->ReadString("fltsim.0", "sim", ""), "Orvex");
      }
      EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2) << "a file was left behind";
    }
  }
}

}  // namespace
