// A window side that records what the core shows and asks, for the native
// and the cross-compiled unit tests. Answers come from queues set up by the
// test. It is the archive component's host too, as the main window is, so
// the component's reports fall into the same list in the order the user
// would see them.
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_host.h"
#include "install/window_side.h"

class RecordingWindowSide : public WindowSide, public ArchiveHost {
 public:
  // Everything the user would see, in order: "message: ...", "confirm: ...",
  // "status: ...", "disable install", "enable cancel", "password: ...".
  std::vector<std::string> events;
  // Every gauge value set, in order.
  std::vector<int> gauge_values;
  std::deque<ModalAnswer> confirm_answers;                  // default: Cancel
  std::deque<std::optional<std::string>> password_answers;  // default: none
  int process_messages_calls = 0;
  int busy_depth = 0;
  int progress = 0;
  bool install_enabled = true;
  std::string status;
  std::string description = "description\r\n";

  void ShowMessage(const std::string& text) override { events.push_back("message: " + text); }
  ModalAnswer Confirm(const std::string& question) override {
    events.push_back("confirm: " + question);
    if (confirm_answers.empty()) return ModalAnswer::Cancel;
    ModalAnswer a = confirm_answers.front();
    confirm_answers.pop_front();
    return a;
  }
  std::optional<std::string> AskPassword(const std::string& prompt) override {
    events.push_back("password: " + prompt);
    if (password_answers.empty()) return std::nullopt;
    auto a = password_answers.front();
    password_answers.pop_front();
    return a;
  }
  void ProcessMessages() override { ++process_messages_calls; }
  void SetBusyCursor(bool busy) override { busy_depth += busy ? 1 : -1; }
  void* OwnerWindow() override { return nullptr; }
  void SetStatus(const std::string& text) override {
    status = text;
    events.push_back("status: " + text);
  }
  void DisableInstall() override {
    install_enabled = false;
    events.push_back("disable install");
  }
  void EnableCancel() override { events.push_back("enable cancel"); }
  int GaugeProgress() override { return progress; }
  void SetGaugeProgress(int value) override {
    progress = std::clamp(value, 0, 100);
    gauge_values.push_back(progress);
  }
  std::string DescriptionText() override { return description; }

  // The events that start with a prefix ("message: "), in order.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};
