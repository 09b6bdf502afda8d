/*
 * Turns the text of livery.cfg into a LiveryValues and a list of messages about what is wrong with
 * it. ReadLiveryValues gives up at once on a Unicode, empty or NUL-holding text; after that it
 * goes on past a bad key, so that one run reports many faults. It first walks the raw lines to
 * note the keys present and the lengths of their values, then reads the keys of kKeys through
 * ini::Document, then line1, line2 and so on. Keys it has read are struck off the noted set, and
 * what remains is reported as unknown.
 */
#include "install/livery_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "install/ini_text.h"
#include "install/livery_value_texts.h"

namespace texts = livery_value_texts;

namespace {

// How a value may be used, from the least to the most demanding.
enum class Rule {
  Text,     // may be empty; goes into Aircraft.cfg as it is
  Needed,   // must not be empty
  // ValueProblem tests rule >= Rule::Name for the bracket check, so the order counts: Version has
  // to stay behind Name, and Text and Needed before it.
  Name,     // must not be empty and reads as a name: no brackets
  Package,  // names the package's files
  Version,  // the package's version
};

// Section and key must be given in lower case: the keys noted from the file are in NameKey form,
// and take erases them by exact comparison. member says where the value is stored.
struct Key {
  std::string_view section, key;
  std::string LiveryValues::*member;
  Rule rule;
};

// Every key of the file but the description's lines.
constexpr std::array<Key, 17> kKeys{{
    {"package", "name", &LiveryValues::name, Rule::Package},
    {"package", "version", &LiveryValues::version, Rule::Version},
    {"package", "maker", &LiveryValues::maker, Rule::Name},
    {"aircraft", "sim", &LiveryValues::sim, Rule::Name},
    {"aircraft", "manufacturer", &LiveryValues::manufacturer, Rule::Name},
    {"aircraft", "name", &LiveryValues::aircraft, Rule::Name},
    {"variation", "name", &LiveryValues::variation, Rule::Name},
    {"variation", "title", &LiveryValues::title, Rule::Name},
    {"variation", "model", &LiveryValues::model, Rule::Text},
    {"variation", "panel", &LiveryValues::panel, Rule::Text},
    {"variation", "sound", &LiveryValues::sound, Rule::Text},
    {"variation", "kb_checklists", &LiveryValues::kb_checklists, Rule::Text},
    {"variation", "kb_reference", &LiveryValues::kb_reference, Rule::Text},
    {"variation", "atc_heavy", &LiveryValues::atc_heavy, Rule::Text},
    {"variation", "atc_id", &LiveryValues::atc_id, Rule::Text},
    {"variation", "atc_airline", &LiveryValues::atc_airline, Rule::Text},
    {"variation", "atc_flight_number", &LiveryValues::atc_flight_number, Rule::Text},
}};

constexpr std::string_view kDescription = "description";
constexpr size_t kMaxPackageName = 40;
// The description is written with a line break after it.
constexpr size_t kMaxDescription = ini::kMaxValue - 2;

std::string LineKey(size_t n) { return "line" + std::to_string(n); }

// For "1.0" the parts are "1" and "0", and at ends at 4, past the size of 3. The loop also runs
// when at equals the size, so the empty part behind the last dot of "1." is seen and refused, as
// is an empty text.
bool IsVersion(std::string_view v) {
  size_t parts = 0;
  for (size_t at = 0; at <= v.size(); ++parts) {
    const size_t dot = std::min(v.find('.', at), v.size());
    const std::string_view part = v.substr(at, dot - at);
    // At most five digits reach std::stoul, so it can neither throw nor overflow; 65536 passes the
    // length test and fails the last one.
    if (part.empty() || part.size() > 5 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoul(std::string(part)) > 65535)
      return false;
    at = dot + 1;
  }
  return parts >= 1 && parts <= 4;
}

// `before` "value" and a blank.
std::string Quoted(std::string_view before, std::string_view v) {
  std::string out(before);
  out += '"';
  out += v;
  out += "\" ";
  return out;
}

// Why the value cannot go where its rule puts it, or "".
std::string ValueProblem(std::string_view v, Rule rule) {
  // The cast matters where char is signed: without it, letters from 0x80 up would be negative and
  // count as control characters.
  if (std::any_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::string(texts::ControlCharacter);
  // Returns in either case, as PackageNameProblem has a stricter list of its own that leaves out
  // brackets and the backslash too.
  if (rule == Rule::Package) {
    const std::string problem = PackageNameProblem(v);
    return problem.empty() ? "" : Quoted("the package name ", v) + problem;
  }
  if (rule == Rule::Version && !IsVersion(v)) return Quoted("", v) + std::string(texts::Version);
  if (rule >= Rule::Name && v.find_first_of("[]") != std::string_view::npos) return std::string(texts::Bracket);
  if (v.find('\\') != std::string_view::npos) return std::string(texts::Backslash);
  return "";
}

}  // namespace

// Returns the first reason found, or "". The forbidden characters and the dot are tested before
// the general list, so that they get their own message instead of NameNotAscii.
std::string PackageNameProblem(std::string_view name) {
  if (name.empty()) return std::string(texts::NameEmpty);
  if (name.size() > kMaxPackageName) return texts::NameTooLong(kMaxPackageName);
  for (char c : name) {
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return texts::NameCharacter(c);
    if (c == '.') return std::string(texts::NameDot);
    // std::isalnum depends on the locale and may accept letters above ASCII; the second test keeps
    // those out.
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
    if (!plain && std::string_view(" -_()+,;=!#&'@$%~").find(c) == std::string_view::npos)
      return std::string(texts::NameNotAscii);
  }
  if (name.front() == ' ' || name.back() == ' ') return std::string(texts::NameEnds);
  // Windows reserves these names in every folder (Naming Files, Paths, and Namespaces).
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::set<std::string> kDevices = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                 "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                 "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  // Only the whole name counts: "con" is refused in upper or lower case, "CON 2" is not. A form
  // such as "con.txt" has already failed on its dot.
  if (kDevices.count(upper)) return std::string(texts::NameDevice);
  return "";
}

// Joins the lines with a backslash and an n, two characters and no real break, and puts a
// backslash before each slash: "a/b" and "c" become a\/b\nc. The lines themselves hold no
// backslash once ValueProblem has passed them.
std::string DescriptionText(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\\n";
    for (char c : lines[i]) {
      if (c == '/') text += '\\';
      text += c;
    }
  }
  return text;
}

// The values count only when errors is empty: a value with a problem is stored all the same, and a
// missing one leaves its member untouched.
LiveryRead ReadLiveryValues(std::string_view file_text) {
  LiveryRead read;
  // Windows' profile functions, and the simulator, read ANSI text only.
  if (ini::EncodingOf(file_text) != ini::Encoding::Ansi) {
    read.errors.emplace_back(texts::UnicodeFile);
    return read;
  }
  if (file_text.empty() || file_text.find('\0') != std::string_view::npos) {
    read.errors.emplace_back(texts::NoFileText);
    return read;
  }
  const ini::Document doc{std::string(file_text)};
  auto fail = [&](std::string_view section, std::string_view key, const std::string& why) {
    read.errors.push_back(texts::At(section, key) + why);
  };

  // Keys the file holds that no rule reads are most likely misspelt.
  // The read cuts a value at the longest it returns, so a value too long
  // to be read back is seen only in the line itself.
  std::set<std::pair<std::string, std::string>> present;
  // emplace keeps the first length for a repeated key, which fits ini::Document, where the first
  // key line answers as well.
  std::map<std::pair<std::string, std::string>, size_t> raw_length;
  std::string section;
  size_t number = 0;
  for (const ini::Line& line : ini::ParseLines(file_text)) {
    ++number;
    const std::string name(file_text.substr(line.name_begin, line.name_end - line.name_begin));
    // A lone CR splits a value in two: its second half is such a line.
    const std::string_view content = ini::Trim(file_text.substr(line.begin, line.content_end - line.begin));
    if (line.kind == ini::Line::Other && !content.empty() && content[0] != ';')
      read.errors.push_back(texts::Stray(number));
    // Keys above the first header are noted under an empty section name; nothing takes those, so
    // they end up reported as unknown.
    if (line.kind == ini::Line::Section) section = ini::NameKey(name);
    if (line.kind == ini::Line::Key) {
      present.emplace(section, ini::NameKey(name));
      raw_length.emplace(std::pair(section, ini::NameKey(name)), line.value_end - line.value_begin);
    }
  }
  auto take = [&](std::string_view s, std::string_view k) { present.erase({std::string(s), std::string(k)}); };
  auto too_long = [&](std::string_view s, std::string_view k, size_t limit) {
    const auto it = raw_length.find({std::string(s), ini::NameKey(k)});
    return it != raw_length.end() && it->second > limit;
  };

  for (const Key& key : kKeys) {
    // Struck off before the value is looked at, so a key that is there but wrong is not reported
    // as unknown as well.
    take(key.section, key.key);
    const std::optional<std::string> value = doc.Read(key.section, key.key);
    if (!value) {
      read.errors.push_back(texts::Missing(key.section, key.key));
      continue;
    }
    // A pair of quotes with nothing between them reads as empty and is refused here too.
    if (key.rule != Rule::Text && value->empty()) {
      read.errors.push_back(texts::Empty(key.section, key.key));
      continue;
    }
    // The length goes first, because value may be only the first 2047 characters, and a check of
    // those would say nothing about the rest.
    const std::string problem = too_long(key.section, key.key, ini::kMaxValue) ? texts::TooLong(ini::kMaxValue)
                                                                               : ValueProblem(*value, key.rule);
    if (!problem.empty()) fail(key.section, key.key, problem);
    read.values.*key.member = *value;
  }

  // Ends at the first number missing: with line1, line2 and line4, line4 is never read and comes
  // out as an unknown key. An empty line is allowed and leaves a blank line in the description.
  for (size_t n = 1;; ++n) {
    const std::optional<std::string> line = doc.Read(kDescription, LineKey(n));
    if (!line) break;
    take(kDescription, LineKey(n));
    const std::string problem = too_long(kDescription, LineKey(n), kMaxDescription)
                                    ? texts::DescriptionTooLong(kMaxDescription)
                                    : ValueProblem(*line, Rule::Text);
    if (!problem.empty()) fail(kDescription, LineKey(n), problem);
    read.values.description_lines.push_back(*line);
  }
  if (read.values.description_lines.empty()) read.errors.emplace_back(texts::NoDescription);
  // Lines that pass singly can be too long together: two of 1022 characters give 1022 + 2 + 1022 =
  // 2046, over the limit of 2047 - 2 = 2045. Slashes count twice, since the joined text is
  // measured.
  if (DescriptionText(read.values.description_lines).size() > kMaxDescription)
    fail(kDescription, "line1", "the whole description " + texts::DescriptionTooLong(kMaxDescription));

  // Comes after both reading passes, when only unread keys are left. The set is sorted, so these
  // messages follow section and key names, not the order in the file.
  for (const auto& [s, k] : present) read.errors.push_back(texts::Unknown(s, k));
  return read;
}
