// The plan of one request: which entries it takes, what each becomes and
// where below the base folder, and which bytes of the archive are each
// entry's. The rules for names and paths live here once, for the calling
// thread and for the decoding ahead alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_reader.h"
#include "engine/unzdll.h"
#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace zipfmt {

// Kept for every entry a request takes, so kept small: the path's parts
// are made again from the name where they are needed.
struct PlannedEntry {
  const DirectoryEntry* entry = nullptr;
  bool copy = false;        // an earlier record names its local header
  bool unsafe = false;      // a part of its path can be no name on Windows
  bool names_base = false;  // its path is the base folder itself
  // No other part of any entry's path may name its file (FileNameKey): no
  // other entry of the request makes a file or folder where it goes.
  bool sole_name = false;
  uint64_t name_key = 0;  // FileNameKey of its name, kept for the looks at its target
};

// How far a path is walked on the disk.
enum class Walk {
  Names,  // a test: only the names already there are looked at
  Look,   // every folder must be there already
  Make,   // missing folders are made
};

struct ResolvedPath {
  enum class Problem {
    None,
    Alias,          // a part names an existing file or folder by its 8.3 alias
    FolderMissing,  // with Walk::Look
    NotAFolder,     // a file or a link stands where a folder goes
    CannotMake,     // a missing folder could not be made
  };
  Problem problem = Problem::None;
  std::string target;  // the path of the file or folder the entry becomes
  std::string at;      // the path where the problem lies
};

class ExtractionPlan {
 public:
  ExtractionPlan(const UnzRequest& request, const Directory& dir, std::string base);

  const std::string& base() const { return base_; }
  const std::vector<PlannedEntry>& entries() const { return entries_; }

  // Why a part of the entry's path can be no name on Windows; "" when all can.
  std::string UnsafeReason(const PlannedEntry& planned) const;
  // The entry's path, its folders walked as walk says. For an entry whose
  // path is safe and not the base folder. last_alias: its last part is also
  // looked at for an alias (a caller whose create of the file is its look
  // asks only when the create fails).
  ResolvedPath Resolve(const PlannedEntry& planned, Walk walk, bool last_alias = true) const;
  // The entry's data behind its local header, ending before the next local
  // header; "" or what is wrong.
  std::string Locate(const ByteSource& archive, const DirectoryEntry& entry, EntryData& data) const;

 private:
  bool Selected(const DirectoryEntry& entry) const;
  // Its path below the base folder into parts, as views into its name;
  // empty: the base folder itself.
  void PartsOf(const DirectoryEntry& entry, std::vector<std::string_view>& parts) const;
  // Marks the records whose local header an earlier record names.
  std::vector<bool> FindCopies();

  const UnzRequest& request_;
  const Directory& dir_;
  std::string base_;
  std::vector<PlannedEntry> entries_;
  std::vector<uint64_t> starts_;  // every record's local header, in file order
  // The parts of the entry at hand, their room kept from entry to entry: a
  // plan is its request's calling thread's alone.
  mutable std::vector<std::string_view> parts_;
};

// The entry's time in seconds since 1970 (UTC); 0 when unknown.
int64_t ModifiedUtc(const DirectoryEntry& entry);

}  // namespace zipfmt
