#include "engine/extraction_plan.h"

#include <algorithm>

#include "engine/engine_texts.h"
#include "engine/file_system.h"
#include "zip/name_rules.h"

namespace zipfmt {

ExtractionPlan::ExtractionPlan(const UnzRequest& request, const Directory& dir, std::string base)
    : request_(request), dir_(dir), base_(std::move(base)) {
  bool dir_names = (request.options & UNZ_OPT_DIR_NAMES) != 0;
  std::vector<bool> copies = FindCopies();
  entries_.reserve(dir.entries.size());
  std::vector<uint64_t> keys;  // of every part of every path
  std::vector<std::string_view> parts;
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    const DirectoryEntry& entry = dir.entries[i];
    if ((entry.is_directory && !dir_names) || !Selected(entry)) continue;
    PlannedEntry planned;
    planned.entry = &entry;
    planned.copy = copies[i];
    PartsOf(entry, parts);
    planned.names_base = parts.empty();
    for (std::string_view part : parts) {
      planned.unsafe = planned.unsafe || !UnsafeNameReason(part).empty();
      keys.push_back(FileNameKey(part));
    }
    // A file's name ends in its last part, kept also when it is "."; a
    // folder's ends in a separator.
    planned.name_key = entry.is_directory || parts.empty() ? FileNameKey(entry.name) : keys.back();
    entries_.push_back(planned);
  }
  std::sort(keys.begin(), keys.end());
  for (PlannedEntry& planned : entries_) {
    if (planned.names_base || planned.entry->is_directory) continue;
    auto same = std::equal_range(keys.begin(), keys.end(), planned.name_key);
    planned.sole_name = planned.name_key != 0 && same.second - same.first == 1;
  }
}

bool ExtractionPlan::Selected(const DirectoryEntry& entry) const {
  if (request_.fspec_count == 0 || !request_.fspecs) return true;
  for (uint32_t i = 0; i < request_.fspec_count; ++i)
    if (request_.fspecs[i] && MatchesSpec(request_.fspecs[i], entry.name)) return true;
  return false;
}

void ExtractionPlan::PartsOf(const DirectoryEntry& entry, std::vector<std::string_view>& parts) const {
  if (!(request_.options & UNZ_OPT_DIR_NAMES)) {  // its last part alone, before the '/' of a folder
    std::string_view name = entry.name;
    if (entry.is_directory) name.remove_suffix(1);
    parts.assign(1, name.substr(LastPartAt(name)));
    return;
  }
  SplitEntryName(entry.name, parts);
  if (entry.is_directory) parts.pop_back();  // the empty part after the last '/'
  // "./" names the base folder itself (bsdtar begins every name so); it is
  // dropped, as Python's zipfile drops it. A file's own name stays as it is.
  size_t kept = 0;
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i] != "." || (i + 1 == parts.size() && !entry.is_directory)) parts[kept++] = parts[i];
  parts.resize(kept);
}

// Entries whose data overlaps (one local header named by several
// directory records, or data running into the next header) are how an
// archive of kilobytes unpacks to terabytes; each byte of an archive
// belongs to one entry only. The copies are known before anything is
// decoded, in one sort of the records.
std::vector<bool> ExtractionPlan::FindCopies() {
  starts_.reserve(dir_.entries.size());
  for (const DirectoryEntry& entry : dir_.entries) starts_.push_back(entry.local_header_offset);
  std::sort(starts_.begin(), starts_.end());
  std::vector<uint64_t> shared;  // the local headers that several records name
  for (size_t i = 1; i < starts_.size(); ++i)
    if (starts_[i] == starts_[i - 1] && (shared.empty() || shared.back() != starts_[i])) shared.push_back(starts_[i]);
  // The first record in the directory's order keeps the data, the later ones are copies.
  std::vector<bool> copies(dir_.entries.size()), met(shared.size());
  if (shared.empty()) return copies;
  for (size_t i = 0; i < dir_.entries.size(); ++i) {
    auto at = std::lower_bound(shared.begin(), shared.end(), dir_.entries[i].local_header_offset);
    if (at == shared.end() || *at != dir_.entries[i].local_header_offset) continue;
    copies[i] = met[static_cast<size_t>(at - shared.begin())];
    met[static_cast<size_t>(at - shared.begin())] = true;
  }
  return copies;
}

std::string ExtractionPlan::UnsafeReason(const PlannedEntry& planned) const {
  PartsOf(*planned.entry, parts_);
  for (std::string_view part : parts_)
    if (std::string reason = UnsafeNameReason(part); !reason.empty()) return reason;
  return {};
}

ResolvedPath ExtractionPlan::Resolve(const PlannedEntry& planned, Walk walk, bool last_alias) const {
  std::vector<std::string_view>& parts = parts_;
  PartsOf(*planned.entry, parts);
  ResolvedPath resolved;
  std::string path;
  path.reserve(base_.size() + 1 + planned.entry->name.size());  // the parts and their separators at most
  path = base_;
  auto problem = [&](ResolvedPath::Problem what) {
    resolved.problem = what;
    resolved.at = std::move(path);
    return resolved;
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    AppendPart(path, parts[i]);
    if ((last_alias || i + 1 < parts.size()) && ReachedByAlias(path)) return problem(ResolvedPath::Problem::Alias);
    if (i + 1 == parts.size() || walk == Walk::Names) continue;
    PathKind kind = KindOf(path);
    if (kind == PathKind::Directory) continue;
    if (kind != PathKind::Missing) return problem(ResolvedPath::Problem::NotAFolder);
    if (walk == Walk::Look || !MakeDirectory(path))
      return problem(walk == Walk::Look ? ResolvedPath::Problem::FolderMissing : ResolvedPath::Problem::CannotMake);
  }
  resolved.target = std::move(path);
  return resolved;
}

std::string ExtractionPlan::Locate(const ByteSource& archive, const DirectoryEntry& entry, EntryData& data) const {
  std::string problem = LocateEntryData(archive, dir_, entry, data);
  if (!problem.empty()) return problem;
  auto next = std::upper_bound(starts_.begin(), starts_.end(), entry.local_header_offset);
  if (next != starts_.end()) {
    if (*next < data.offset || data.length > *next - data.offset) return std::string(engine_texts::RunsIntoNext);
    data.limit = *next;  // a data descriptor must fit in front of it as well
  }
  return {};
}

int64_t ModifiedUtc(const DirectoryEntry& entry) {
  return entry.modified_utc ? entry.modified_utc : DosToUnixTime(entry.dos_date, entry.dos_time);
}

}  // namespace zipfmt
