// A writer of Aircraft.cfg killed at a moment nobody chose, on every
// backend: another process writes the same 16 keys again and again, each
// round with values of its own and one release, and is killed once it has
// released a few rounds. The file must then be as it was before the first
// round or hold one whole round, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "install/config_access.h"
#include "install/ini_file_io.h"
#include "tests/install/config_test_support.h"

namespace {

using config_test::ScratchFolder;
using config_test::WriteBytes;

constexpr int kKeys = 16;
constexpr char kChildVariable[] = "ORX_CONFIG_CRASH_WRITER";
// No blank lines, CR LF throughout: Wine's profile functions write such a
// file back byte for byte, so both backends leave the same bytes.
const std::string kBefore = "[fltsim.0]\r\nsim=Orvex\r\n[General]\r\nx=1\r\n";

std::string Round(int round) {
  std::string out = kBefore + "[fltsim.1]\r\n";
  for (int k = 0; k < kKeys; ++k) out += "key" + std::to_string(k) + "=round " + std::to_string(round) + "\r\n";
  return out;
}

// The round the file holds whole: 0 for the file before the first, -1 for
// anything else.
int WholeRound(const std::string& bytes) {
  if (bytes == kBefore) return 0;
  const std::string mark = "key0=round ";
  const size_t at = bytes.find(mark);
  if (at == std::string::npos) return -1;
  const int round = std::atoi(bytes.c_str() + at + mark.size());
  return round > 0 && bytes == Round(round) ? round : -1;
}

// The writer's rounds, until it is killed. A refused release (the test
// reading the file as it is replaced) is tried again in the next round.
[[noreturn]] void WriteRounds(const IniFileFactory& open) {
  for (int round = 1;; ++round) {
    try {
      auto ini = open(".\\Aircraft.cfg");
      for (int k = 0; k < kKeys; ++k)
        ini->WriteString("fltsim.1", "key" + std::to_string(k), "round " + std::to_string(round));
      ini->UpdateFile();
    } catch (const EIniFileException&) {
    }
  }
}

// The writer in a process of its own.
class Writer {
 public:
  explicit Writer(size_t backend) {
#ifdef _WIN32
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string command = std::string("\"") + exe +
                          "\" --gtest_filter=ConfigCrash.DISABLED_WriterProcess --gtest_also_run_disabled_tests";
    SetEnvironmentVariableA(kChildVariable, std::to_string(backend).c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    started_ = CreateProcessA(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_);
    SetEnvironmentVariableA(kChildVariable, nullptr);
#else
    pid_ = fork();
    if (pid_ == 0) WriteRounds(config_test::Backends()[backend].open);
    started_ = pid_ > 0;
#endif
  }
  ~Writer() { Kill(); }
  bool Started() const { return started_; }
  void Kill() {
    if (!started_) return;
    started_ = false;
#ifdef _WIN32
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
#else
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
#endif
  }

 private:
  bool started_ = false;
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
#else
  pid_t pid_ = -1;
#endif
};

TEST(ConfigCrash, DISABLED_WriterProcess) {
  const char* backend = std::getenv(kChildVariable);
  if (!backend) GTEST_SKIP() << "the writer of ConfigCrash.KilledWriterLeavesTheFileWholeOnEveryBackend";
  WriteRounds(config_test::Backends().at(std::strtoul(backend, nullptr, 10)).open);
}

TEST(ConfigCrash, KilledWriterLeavesTheFileWholeOnEveryBackend) {
  const auto backends = config_test::Backends();
  for (size_t b = 0; b < backends.size(); ++b) {
    for (int kill = 0; kill < 6; ++kill) {
      SCOPED_TRACE(std::string(backends[b].name) + ", kill " + std::to_string(kill));
      ScratchFolder folder;
      WriteBytes("Aircraft.cfg", kBefore);
      Writer writer(b);
      ASSERT_TRUE(writer.Started());
      // Killed after one to three rounds more than the file showed at the
      // start; only a hang meets the limit.
      const int rounds = 1 + kill % 3;
      int seen = 0, last = 0;
      const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (seen < rounds && std::chrono::steady_clock::now() < limit) {
        const ini::FileBytes file = ini::ReadFileBytes("Aircraft.cfg");
        if (file.status != ini::FileBytes::Ok) continue;  // held by the writer's replacement for a moment
        const int now = WholeRound(file.bytes);
        ASSERT_GE(now, 0) << "a file cut short or mixed while the writer ran";
        if (now != last) ++seen;
        last = now;
        std::this_thread::yield();
      }
      ASSERT_EQ(seen, rounds) << "the writer released too few rounds in two minutes";
      writer.Kill();
      const int after = WholeRound(ini::ReadFileBytes("Aircraft.cfg").bytes);
      EXPECT_GE(after, last) << "a file cut short or mixed by the kill";
      // A later writer works on the file as the kill left it.
      auto ini = backends[b].open(".\\Aircraft.cfg");
      ini->WriteString("General", "x", "2");
      ini->UpdateFile();
      EXPECT_EQ(ini->ReadString("General", "x", ""), "2");
      EXPECT_EQ(ini->ReadString("fltsim.0", "sim", ""), "Orvex");
    }
  }
}

}  // namespace
