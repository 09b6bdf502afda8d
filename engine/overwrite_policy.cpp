/*
 * Settles what happens at an entry's target from its kind, the option bits and, for freshen or
 * update, the two times; JudgeTarget gathers these from the disk, JudgeExisting decides without
 * touching it.
 */
#include "engine/overwrite_policy.h"

#include "engine/unzdll.h"

namespace zipfmt {

Existing JudgeExisting(uint32_t options, PathKind kind, int64_t entry_time, int64_t target_time) {
  if (kind == PathKind::Missing) return WritesMissing(options) ? Existing::WriteNew : Existing::NothingToFreshen;
  if (kind != PathKind::File) return Existing::NotAFile;
  // Tested before UNZ_OPT_OVERWRITE, so with both set a newer file still stays; equal times keep
  // it too.
  if (options & (UNZ_OPT_FRESHEN | UNZ_OPT_UPDATE))
    return target_time < entry_time ? Existing::Replace : Existing::KeepNewer;
  return (options & UNZ_OPT_OVERWRITE) ? Existing::Replace : Existing::Ask;
}

Existing JudgeTarget(uint32_t options, const std::string& target, int64_t entry_time) {
  PathKind kind = KindOf(target);
  bool by_time = kind == PathKind::File && (options & (UNZ_OPT_FRESHEN | UNZ_OPT_UPDATE));
  return JudgeExisting(options, kind, entry_time, by_time ? ModifiedTime(target) : 0);
}

bool WritesMissing(uint32_t options) { return !(options & UNZ_OPT_FRESHEN); }

}  // namespace zipfmt
