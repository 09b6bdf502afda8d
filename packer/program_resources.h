// The installer's resources that name the livery: its version resource and
// its manifest, made from the livery's values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/livery_values.h"

// A VS_VERSIONINFO resource (Microsoft's "VERSIONINFO resource" and
// "VS_VERSIONINFO structure"): the version numbers and the strings of the
// language 0x0409 in code page 1252.
std::string VersionResource(const LiveryValues& livery);

// The installer's manifest with the livery's name and version in its
// assemblyIdentity and description; everything else of it is kept.
std::string ManifestFor(const std::string& manifest, const LiveryValues& livery);

// The emblem's BITMAP resource: the BMP file without its file header.
std::string EmblemResource(const std::string& bmp);

// An ICO file as resources: the RT_GROUP_ICON directory, whose images are
// the RT_ICON resources of the ids 1, 2 ... in their order.
struct IconResources {
  std::string group;
  std::vector<std::string> images;
};
IconResources IconResourcesOf(const std::string& ico);

// The RT_ICON ids a RT_GROUP_ICON directory names.
std::vector<uint16_t> IconGroupIds(const std::string& group);
