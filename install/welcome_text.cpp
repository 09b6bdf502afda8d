#include "install/welcome_text.h"

#include <array>
#include <utility>

namespace {

// One entry per line; the blanks at line ends are part of the text.
constexpr std::string_view kTemplate[] = {
    "",
    "Welcome to the {sim} {variation} install program.",
    "This program will install the {variation}  on your ",
    "{maker}'s {aircraft}.",
    "",
    "It is strongly recommended that you exit all Windows ",
    "programs before running this install program.",
    "",
    "To install the {variation} on your {aircraft} you ",
    "must copy the install file and the folder \"{data_folder}\" in the ",
    "main folder of the {aircraft} which includes the ",
    "\"Aircraft.cfg\" file.",
    "Then start the install program there.",
    "",
    "Click Cancel to quit Install program.",
    "Click Next to continue with the install program.",
    "",
    "Note: ",
    "Under no circumstances will {maker} be liable for ",
    "any damages or losses arising from the use or misuse of this ",
    "software. ",
    "If you use this software, you agree to these terms.",
    "",
};

std::string Fill(std::string_view text, const LiveryValues& v) {
  const std::array<std::pair<std::string_view, std::string>, 8> names{{
      {"{name}", v.name},
      {"{version}", v.version},
      {"{maker}", v.maker},
      {"{sim}", v.sim},
      {"{manufacturer}", v.manufacturer},
      {"{aircraft}", v.aircraft},
      {"{variation}", v.variation},
      {"{data_folder}", v.name + "-data"},
  }};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool filled = false;
    for (const auto& [name, value] : names) {
      if (text.compare(i, name.size(), name) == 0) {
        out += value;
        i += name.size();
        filled = true;
        break;
      }
    }
    if (!filled) out += text[i++];
  }
  return out;
}

// The author's lines may end in LF or CR LF; the text box needs CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

std::string WelcomeCaption(const LiveryValues& livery) {
  return Fill("Welcome to the {sim} {maker} install program", livery);
}

std::string WelcomeText(const LiveryValues& livery, std::string_view own_text) {
  if (!own_text.empty()) return Fill(WithCrLf(own_text), livery);
  std::string text;
  for (size_t i = 0; i < std::size(kTemplate); ++i) {
    if (i > 0) text += "\r\n";
    text += Fill(kTemplate[i], livery);
  }
  return text;
}
