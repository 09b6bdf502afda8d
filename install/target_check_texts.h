// What the target check shows: the message box and status line texts of
// its failures, and the overwrite question.
#pragma once

#include <string>
#include <string_view>

#include "install/profile.h"

namespace target_check_texts {

struct Failure {
  std::string_view message;  // the message box
  std::string_view status;   // Label2
};

// The data folder is shown as ...\NAME-data, the current folder's dot left out.
// Formed from OwnLivery() itself, as the profile's values are (profile.h).
inline const std::string NoDataFolderMessage = "Error: Cant find Folder : ...\\" + OwnLivery().name + "-data !!!";
inline const std::string NoDataFolderStatus = "Error-Cant find Folder: ...\\" + OwnLivery().name + "-data !";
inline Failure NoDataFolder() { return {NoDataFolderMessage, NoDataFolderStatus}; }
inline constexpr Failure NoConfigFile{"Error: Cant find Aircraft.cfg file !!!", "Error-Cant find Aircraft.cfg file!"};
// The profile functions would read such a file as empty and end in the
// wrong-type message, which blames the wrong thing.
inline constexpr Failure UnreadableConfigFile{
    "Error: Cant read Aircraft.cfg file, it is in use by another program or access is denied !!!\n"
    "Close the program that holds it and start the installer again.",
    "Error-Cant read Aircraft.cfg file!"};
// The profile functions of Windows read the mark as part of the first line,
// hiding the section there; the installer could then add a second one.
inline constexpr Failure Utf8MarkedConfigFile{
    "Error: Aircraft.cfg starts with a UTF-8 byte-order mark, which Windows cannot read !!!\n"
    "Save it as ANSI text (without the mark) and start the installer again.",
    "Error-Aircraft.cfg is saved as UTF-8 !"};
// Lines holding NUL bytes would lose their rest when the file is written.
inline constexpr Failure NulBytesInConfigFile{
    "Error: Aircraft.cfg holds NUL bytes, it may be damaged !!!\n"
    "The installer leaves it as it is. Repair it or put back a copy, then start the installer again.",
    "Error-Aircraft.cfg holds NUL bytes!"};
// The message is joined around the value found; see WrongTypeMessage.
inline constexpr std::string_view WrongTypeStatus = "Error-Wrong Aircraft.cfg file !!!";

inline std::string WrongTypeMessage(std::string_view found) {
  return "Error: Wrong Aircraft.cfg file (need \"" + std::string(installer_profile::AircraftType) + "\" but found \"" +
         std::string(found) + "\" !)";
}

inline const std::string OverwriteQuestion =
    "This variation is already installed (" + OwnLivery().variation + ")! Overwrite it?";

}  // namespace target_check_texts
