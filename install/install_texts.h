// The texts that the install itself shows in the status line and in
// message boxes.
#pragma once

#include <string>
#include <string_view>

namespace install_texts {

inline constexpr std::string_view Installing = "Installing components...";
inline constexpr std::string_view NoFilesInZip = "Error - no files in the Zip file";
// Install pressed although the target check never chose a section: the
// section fltsim.0, the aircraft's own, must never be written.
inline constexpr std::string_view NoSectionChosen =
    "The installer has not checked this folder, so nothing was installed. Start the installer again";
// Followed by the number of extracted files.
inline constexpr std::string_view InstallFinished = "Install finished --> Files extracted: ";

// The texture folder cannot be made: the box names it, the status line in short.
inline std::string CantCreateFolderBox(const std::string& folder) {
  return "Error: Cant create Folder : " + folder + " !!!";
}
inline std::string CantCreateFolderStatus(const std::string& folder) {
  return "Error-Cant create Folder: " + folder + " !";
}

}  // namespace install_texts
