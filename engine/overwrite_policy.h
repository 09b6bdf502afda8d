// What a file already at an entry's target means for the entry, by the
// request's options: written new, replaced, asked about, kept, or skipped.
#pragma once

#include <cstdint>
#include <string>

#include "engine/file_system.h"

namespace zipfmt {

// WriteNew: nothing is there; Replace: a file is there, and goes.
enum class Existing { WriteNew, Replace, Ask, KeepNewer, NotAFile, NothingToFreshen };

// kind: what the target is; target_time: its modification time, read only
// for a file under UNZ_OPT_FRESHEN or UNZ_OPT_UPDATE; entry_time: the
// entry's, in the same seconds.
Existing JudgeExisting(uint32_t options, PathKind kind, int64_t entry_time, int64_t target_time);

// The same, the target looked at on the disk (its time only where it counts).
Existing JudgeTarget(uint32_t options, const std::string& target, int64_t entry_time);

// Whether a missing target is written: not under UNZ_OPT_FRESHEN, which only
// replaces.
bool WritesMissing(uint32_t options);

}  // namespace zipfmt
