// The configuration file through the Windows profile functions, beside the
// platform's own access; for Windows builds only.
#pragma once

#include <memory>
#include <string>

#include "install/config_access.h"

// The profile functions GetPrivateProfileStringA and WritePrivateProfileStringA.
std::unique_ptr<TIniFile> OpenProfileIniFile(const std::string& file_name);
