// The installer's resources that name the livery: its version resource and
// its manifest, made from the livery's values.
#pragma once

#include <string>

#include "install/livery_values.h"

// A VS_VERSIONINFO resource (Microsoft's "VERSIONINFO resource" and
// "VS_VERSIONINFO structure"): the version numbers and the strings of the
// language 0x0409 in code page 1252.
std::string VersionResource(const LiveryValues& livery);

// The installer's manifest with the livery's name and version in its
// assemblyIdentity and description; everything else of it is kept.
std::string ManifestFor(const std::string& manifest, const LiveryValues& livery);
