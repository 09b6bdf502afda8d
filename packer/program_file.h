// The resources of a Windows program file, read and replaced through the
// system's own functions (FindResource, UpdateResource).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ProgramResource {
  int type;           // RT_RCDATA, RT_VERSION, RT_MANIFEST
  std::wstring name;  // a name, or empty for the number id
  int id;
  std::string bytes;
};

// The resource's bytes in the program file, nothing when it has none.
std::optional<std::string> ReadProgramResource(const std::filesystem::path& program, int type, int id);
std::optional<std::string> ReadProgramResource(const std::filesystem::path& program, int type,
                                               const std::wstring& name);

// Adds or replaces the resources, in the language of the program's own
// (US English); one of no bytes is taken out. Throws std::runtime_error naming the failure.
void UpdateProgramResources(const std::filesystem::path& program, const std::vector<ProgramResource>& resources);
