/*
 * Collects a livery folder into one result: the description with its values, the optional welcome
 * text and pictures, and the textures. Each step adds its problems to a shared list and the next
 * one still runs, so an author sees them together; only a path that is no folder ends the reading
 * early. The description comes first because the welcome text is checked with its values. Fields
 * may be filled beside errors, so a filled field alone does not mean that the folder passed.
 */
#include "packer/livery_folder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "install/welcome_text.h"
#include "packer/author_text.h"
#include "packer/livery_pictures.h"
#include "packer/packer_texts.h"
#include "packer/texture_headers.h"
#include "zip/name_rules.h"

namespace fs = std::filesystem;
namespace texts = packer_texts;

namespace {

// The packer holds every texture in memory, and the archive and the package
// beside them: in a 32-bit process, a few times this much.
constexpr uintmax_t kMaxTexture = 256u << 20;
constexpr uintmax_t kMaxWelcome = 32u << 10;
constexpr uintmax_t kMaxPicture = 1u << 20;
// The installer takes no larger description from its own file.
constexpr uintmax_t kMaxDescription = 60u << 10;

// Changes A to Z only, whatever the locale, and so leaves the bytes of UTF-8 letters whole.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// Without the size test the subtraction would wrap for a short name and compare would throw.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Files that the system or an editor leaves in a folder: thumbnails caches,
// folder settings, backups and swap files.
bool IsJunk(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "thumbs.db" || n == "ehthumbs.db" || n == "desktop.ini" || n == ".ds_store") return true;
  if (n.rfind("._", 0) == 0 || n.rfind("~$", 0) == 0 || n.rfind(".~", 0) == 0) return true;
  if (n.size() > 1 && n.front() == '#' && n.back() == '#') return true;
  for (const char* suffix : {"~", ".bak", ".swp", ".swo", ".tmp"})
    if (EndsWith(n, suffix)) return true;
  return false;
}

// Why a file cannot be part of a livery's textures, or "".
std::string NotOfALivery(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "aircraft.cfg") return std::string(texts::AircraftCfgInTextures);
  for (const char* suffix : {".exe", ".dll", ".com", ".bat", ".cmd", ".scr", ".ps1", ".vbs", ".js"})
    if (EndsWith(n, suffix)) return std::string(texts::ProgramInTextures);
  return "";
}

// An author's welcome text: every {name} known, and the lines the window
// will wrap named, as the user will see them filled in.
void CheckWelcome(LiveryFolder& out) {
  for (const WelcomeName& unknown : UnknownWelcomeNames(out.welcome))
    out.errors.push_back(texts::UnknownName(unknown.line, unknown.name, KnownWelcomeNames()));
  const std::string text = WelcomeText(out.values, out.welcome);
  size_t line = 1;
  // The last line has no CR LF, so its end is the text's size and the step of 2 ends the loop. A
  // text that ends in CR LF counts one more, empty line.
  for (size_t at = 0; at <= text.size(); ++line) {
    const size_t end = std::min(text.find("\r\n", at), text.size());
    // The text is Windows-1252, one byte a character, so the byte count is the width.
    if (end - at > kWelcomeLineWidth) out.notes.push_back(texts::WrappedLine(line, end - at, kWelcomeLineWidth));
    at = end + 2;
  }
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // An empty file makes this insertion fail, but only the output stream is marked, so the result
  // is an empty string and not a failed read.
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// Paths and names in the report are UTF-8, as the rest of it.
std::string Utf8(const fs::path& p) {
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string NameOf(const fs::path& p) { return Utf8(p.filename()); }

// An optional picture of the author's: taken whole, or refused with what
// it must be.
void ReadPicture(const fs::path& path, std::string (*problem)(std::string_view), const char* is, std::string& into,
                 LiveryFolder& out) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  const std::string name = NameOf(path);
  // When the size cannot be got, file_size returns the largest uintmax_t, so this test refuses the
  // file too.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxPicture) {
    out.errors.push_back(texts::PictureTooLarge(name, is));
    return;
  }
  const std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) {
    out.errors.push_back(texts::CannotRead(name));
  } else if (const std::string why = problem(*bytes); !why.empty()) {
    out.errors.push_back(why);
  } else {
    into = *bytes;
  }
}

void ReadTextures(const fs::path& folder, LiveryFolder& out) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    out.errors.emplace_back(texts::NoTextureFolder);
    return;
  }
  std::vector<fs::directory_entry> entries;
  for (const auto& e : fs::directory_iterator(folder, ec)) entries.push_back(e);
  // The system lists a folder in no fixed order; sorting keeps the reports and the order of the
  // textures the same from run to run.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return NameOf(a) < NameOf(b); });
  std::map<std::string, std::string> by_case;
  uintmax_t total = 0;
  for (const auto& e : entries) {
    const std::string name = NameOf(e.path());
    if (e.is_directory(ec)) {
      out.errors.push_back(texts::SubFolder(name));
      continue;
    }
    // Before the name rules, so that a leftover with an unusable name is only noted; after the
    // folder test, so that a folder named like a backup is still an error.
    if (IsJunk(name)) {
      out.notes.push_back(texts::LeftOut(name));
      continue;
    }
    if (const std::string why = zipfmt::UnsafeNameReason(name); !why.empty()) {
      out.errors.push_back(texts::BadName(name, why));
      continue;
    }
    if (const std::string why = NotOfALivery(name); !why.empty()) {
      out.errors.push_back("texture\\" + name + ": " + why);
      continue;
    }
    // Windows takes names that differ only in case as one file. The sort puts A.bmp before a.bmp,
    // so the second is reported against the first.
    if (auto [it, fresh] = by_case.emplace(Lower(name), name); !fresh) {
      out.errors.push_back(texts::SameNameAs(name, it->second));
      continue;
    }
    const uintmax_t size = e.file_size(ec);
    if (!ec && size > kMaxTexture) {
      out.errors.push_back(texts::TooLarge(name));
      continue;
    }
    // Compares with the room left: after 200 MiB of textures 56 MiB remain, and a file of 100 MiB
    // is refused. It is not counted, so a smaller one after it can still go in.
    if (!ec && size > kMaxTexture - total) {
      out.errors.push_back(texts::TooLargeTogether(name));
      continue;
    }
    total += size;
    // A file whose size could not be got is reported as unreadable without being opened.
    const std::optional<std::string> bytes = ec ? std::nullopt : ReadFile(e.path());
    if (!bytes) {
      out.errors.push_back(texts::CannotRead("texture\\" + name));
      continue;
    }
    if (bytes->empty()) {
      out.errors.push_back(texts::EmptyFile(name));
      continue;
    }
    if (const std::string why = TextureHeaderProblem(name, *bytes); !why.empty()) {
      out.errors.push_back(texts::BadHeader(name, why));
      continue;
    }
    out.textures.push_back({name, *bytes});
  }
  // Refused files have given their own reasons. The list also holds the errors of the earlier
  // steps, and with any of those this message stays out.
  if (out.textures.empty() && out.errors.empty()) out.errors.emplace_back(texts::NoTextures);
}

}  // namespace

LiveryFolder ReadLiveryFolder(const fs::path& folder) {
  LiveryFolder out;
  std::error_code ec;
  const std::string shown = Utf8(fs::path(folder).make_preferred());
  if (!fs::is_directory(folder, ec)) {
    out.errors.push_back(texts::NotAFolder(shown));
    return out;
  }
  const fs::path description = folder / std::string(kLiveryFileName);
  if (!fs::is_regular_file(description, ec)) {
    out.errors.push_back(texts::NoDescription(shown));
  } else if (fs::file_size(description, ec) > kMaxDescription) {
    out.errors.emplace_back(texts::LargeDescription);
  } else if (std::optional<std::string> bytes = ReadFile(description); !bytes) {
    out.errors.push_back(texts::CannotRead(std::string(kLiveryFileName)));
  } else if (AuthorText text = ToWindows1252(*bytes, kLiveryFileName); !text.errors.empty()) {
    // Assigned and not appended, which loses nothing because no error has been added yet. The
    // messages of ReadLiveryValues below can quote Windows-1252 values, so they are converted to
    // UTF-8 first.
    out.errors = std::move(text.errors);
  } else {
    LiveryRead read = ReadLiveryValues(text.text);
    out.description = std::move(text.text);
    out.values = std::move(read.values);
    for (const std::string& error : read.errors) out.errors.push_back(Windows1252ToUtf8(error));
  }

  const fs::path welcome = folder / "welcome.txt";
  if (fs::exists(welcome, ec)) {
    // A folder, a file over the limit and a failed read all leave this without a value and share
    // one message.
    const std::optional<std::string> bytes =
        fs::is_regular_file(welcome, ec) && fs::file_size(welcome, ec) <= kMaxWelcome ? ReadFile(welcome)
                                                                                      : std::nullopt;
    AuthorText text;
    if (bytes) text = ToWindows1252(*bytes, "welcome.txt");
    if (!text.errors.empty())
      out.errors.insert(out.errors.end(), text.errors.begin(), text.errors.end());
    else if (!bytes || text.text.find('\0') != std::string::npos)
      out.errors.emplace_back(texts::BadWelcome);
    else if (text.text.empty())
      out.errors.emplace_back(texts::EmptyWelcome);
    else
      out.welcome = std::move(text.text);
    // Needs the values read above. If the description failed they may be empty, and the line
    // widths are then measured without them.
    if (!out.welcome.empty()) CheckWelcome(out);
  }
  ReadPicture(folder / "emblem.bmp", EmblemProblem, texts::EmblemIs, out.emblem, out);
  ReadPicture(folder / "icon.ico", IconProblem, texts::IconIs, out.icon, out);
  ReadTextures(folder / "texture", out);
  return out;
}
