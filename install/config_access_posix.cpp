#include "install/config_access.h"

// No profile functions here: our own reader and writer takes their place.
std::unique_ptr<TIniFile> OpenIniFile(const std::string& file_name) { return OpenPortableIniFile(file_name); }
