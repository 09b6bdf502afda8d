#include "engine/extraction_plan.h"

#include <algorithm>

#include "engine/engine_texts.h"
#include "engine/file_system.h"
#include "engine/name_rules.h"

namespace zipfmt {

ExtractionPlan::ExtractionPlan(const UnzRequest& request, const Directory& dir, std::string base)
    : request_(request), dir_(dir), base_(std::move(base)) {
  bool dir_names = (request.options & UNZ_OPT_DIR_NAMES) != 0;
  for (const DirectoryEntry& entry : dir.entries) {
    if ((entry.is_directory && !dir_names) || !Selected(entry)) continue;
    PlannedEntry planned;
    planned.entry = &entry;
    planned.parts = PartsOf(entry);
    for (const std::string& part : planned.parts) {
      planned.unsafe = UnsafeNameReason(part);
      if (!planned.unsafe.empty()) break;
    }
    entries_.push_back(std::move(planned));
  }
  FindCopies();
}

bool ExtractionPlan::Selected(const DirectoryEntry& entry) const {
  if (request_.fspec_count == 0 || !request_.fspecs) return true;
  for (uint32_t i = 0; i < request_.fspec_count; ++i)
    if (request_.fspecs[i] && MatchesSpec(request_.fspecs[i], entry.name)) return true;
  return false;
}

std::vector<std::string> ExtractionPlan::PartsOf(const DirectoryEntry& entry) const {
  std::vector<std::string> parts = SplitEntryName(entry.name);
  if (entry.is_directory) parts.pop_back();  // the empty part after the last '/'
  if (!(request_.options & UNZ_OPT_DIR_NAMES)) return {parts.back()};
  // "./" names the base folder itself (bsdtar begins every name so); it is
  // dropped, as Python's zipfile drops it. A file's own name stays as it is.
  std::vector<std::string> kept;
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i] != "." || (i + 1 == parts.size() && !entry.is_directory)) kept.push_back(parts[i]);
  return kept;
}

// Entries whose data overlaps (one local header named by several
// directory records, or data running into the next header) are how an
// archive of kilobytes unpacks to terabytes; each byte of an archive
// belongs to one entry only. The copies are known before anything is
// decoded, in one sort of the records.
void ExtractionPlan::FindCopies() {
  std::vector<const DirectoryEntry*> by_offset;
  for (const DirectoryEntry& entry : dir_.entries) by_offset.push_back(&entry);
  std::stable_sort(by_offset.begin(), by_offset.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
    return a->local_header_offset < b->local_header_offset;
  });
  std::vector<const DirectoryEntry*> copies;
  for (size_t i = 1; i < by_offset.size(); ++i)
    if (by_offset[i]->local_header_offset == by_offset[i - 1]->local_header_offset) copies.push_back(by_offset[i]);
  std::sort(copies.begin(), copies.end());
  for (PlannedEntry& planned : entries_)
    planned.copy = std::binary_search(copies.begin(), copies.end(), planned.entry);
  for (const DirectoryEntry* entry : by_offset) starts_.push_back(entry->local_header_offset);
}

ResolvedPath ExtractionPlan::Resolve(const PlannedEntry& planned, Walk walk) const {
  ResolvedPath resolved;
  std::string path = base_;
  for (size_t i = 0; i < planned.parts.size(); ++i) {
    path = JoinPath(path, planned.parts[i]);
    resolved.at = path;
    if (ReachedByAlias(path)) {
      resolved.problem = ResolvedPath::Problem::Alias;
      return resolved;
    }
    if (i + 1 == planned.parts.size() || walk == Walk::Names) continue;
    PathKind kind = KindOf(path);
    if (kind == PathKind::Directory) continue;
    if (kind != PathKind::Missing) {
      resolved.problem = ResolvedPath::Problem::NotAFolder;
      return resolved;
    }
    if (walk == Walk::Look || !MakeDirectory(path)) {
      resolved.problem = walk == Walk::Look ? ResolvedPath::Problem::FolderMissing : ResolvedPath::Problem::CannotMake;
      return resolved;
    }
  }
  resolved.at.clear();
  resolved.target = path;
  return resolved;
}

std::string ExtractionPlan::Locate(const ByteSource& archive, const DirectoryEntry& entry, EntryData& data) const {
  std::string problem = LocateEntryData(archive, dir_, entry, data);
  if (!problem.empty()) return problem;
  auto next = std::upper_bound(starts_.begin(), starts_.end(), entry.local_header_offset);
  if (next != starts_.end()) {
    if (*next < data.offset || data.length > *next - data.offset) return std::string(EngineTexts::RunsIntoNext);
    data.limit = *next;  // a data descriptor must fit in front of it as well
  }
  return {};
}

int64_t ModifiedUtc(const DirectoryEntry& entry) {
  return entry.modified_utc ? entry.modified_utc : DosToUnixTime(entry.dos_date, entry.dos_time);
}

}  // namespace zipfmt
