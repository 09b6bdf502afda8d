/*
 * Turns a text with {names} into what the welcome window shows, by putting the livery's values in
 * their places. The built-in template and an author's text both go through Fill, and the author's
 * text first gets uniform line ends. The check for unknown names reads the same name table that
 * Fill uses, so a name added there is known to both.
 */
#include "install/welcome_text.h"

#include <algorithm>
#include <array>
#include <cctype>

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

// The names a welcome text may hold, in the order the README lists them.
constexpr std::array<std::string_view, 8> kNames = {"{name}",         "{version}",  "{maker}",     "{sim}",
                                                    "{manufacturer}", "{aircraft}", "{variation}", "{data_folder}"};

// Goes through the text once and does not look again at what it has put in: a value that itself
// holds {sim} stays as it is. A brace that starts no known name is copied like any other
// character.
std::string Fill(std::string_view text, const LiveryValues& v) {
  // Same order as kNames, since a name's index there picks its value here.
  const std::array<std::string, kNames.size()> values = {v.name,         v.version,  v.maker,     v.sim,
                                                         v.manufacturer, v.aircraft, v.variation, v.name + "-data"};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool filled = false;
    for (size_t n = 0; n < kNames.size(); ++n) {
      if (text.compare(i, kNames[n].size(), kNames[n]) == 0) {
        out += values[n];
        i += kNames[n].size();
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
    // Looks at the input, so a pair stays a pair: LF alone becomes CR LF, CR LF is unchanged.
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
  // Line ends are converted before the filling, so the values go in unaltered.
  if (!own_text.empty()) return Fill(WithCrLf(own_text), livery);
  std::string text;
  for (size_t i = 0; i < std::size(kTemplate); ++i) {
    if (i > 0) text += "\r\n";
    text += Fill(kTemplate[i], livery);
  }
  return text;
}

std::string KnownWelcomeNames() {
  std::string list;
  for (std::string_view name : kNames) {
    if (!list.empty()) list += ' ';
    list.append(name);
  }
  return list;
}

std::vector<WelcomeName> UnknownWelcomeNames(std::string_view own_text) {
  std::vector<WelcomeName> unknown;
  size_t line = 1;
  for (size_t i = 0; i < own_text.size(); ++i) {
    if (own_text[i] == '\n') ++line;
    if (own_text[i] != '{') continue;
    size_t end = i + 1;
    while (end < own_text.size() && (std::isalnum(static_cast<unsigned char>(own_text[end])) || own_text[end] == '_'))
      ++end;
    // Passes over "{}", "{a b}" and an unclosed brace as plain text. The search goes on at the
    // next character, so "{{sim}" is still checked at its second brace.
    if (end == i + 1 || end == own_text.size() || own_text[end] != '}') continue;
    const std::string_view name = own_text.substr(i, end + 1 - i);
    if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) unknown.push_back({line, std::string(name)});
  }
  return unknown;
}
