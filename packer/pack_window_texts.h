// What the packer's window says.
#pragma once

#include <string>

namespace pack_window_texts {

inline constexpr char Caption[] = "Livery kit: make an installer package";
inline constexpr char LiveryLabel[] = "Livery folder (with livery.cfg and texture):";
inline constexpr char OutLabel[] = "Output folder (NAME-package beside the livery folder when empty):";
// The ampersand makes the next letter the button's Alt key. B, w, P, f and T are taken, so a new
// button in the window needs another letter.
inline constexpr char BrowseLivery[] = "&Browse...";
inline constexpr char BrowseOut[] = "Bro&wse...";
inline constexpr char Pack[] = "&Pack";
inline constexpr char NotesLabel[] = "Problems and notes:";
inline constexpr char OpenOut[] = "Open the output &folder";
inline constexpr char Try[] = "&Try the installer";
inline constexpr char Close[] = "Close";
inline constexpr char Start[] = "Pick the livery folder, then press Pack.";
inline constexpr char Packing[] = "Packing...";
inline constexpr char NoLivery[] = "Nothing was made: pick the livery folder first.";
inline constexpr char KitFolder[] =
    "Nothing was made: the output folder is the kit's own folder; pick another one, or leave it empty for "
    "NAME-package beside the livery folder.";
// Wide, unlike the labels, because the titles go straight to the system's folder dialog, which
// takes UTF-16.
inline constexpr wchar_t PickLivery[] = L"The livery folder";
inline constexpr wchar_t PickOut[] = L"The output folder";
// Used only for a count of two or more, so the plural is fixed.
inline std::string ManyDropped(size_t count) {
  return "Nothing was made: " + std::to_string(count) +
         " things were dropped on orx-pack.exe; drop one livery folder at a time.";
}
// `error` is the value of GetLastError after the failed start.
inline std::string TryNotStarted(const std::string& program, unsigned long error) {
  return program + " could not be started (system error " + std::to_string(error) +
         "); pack again, or start it in the try folder yourself.";
}
// The button behind this message is enabled only after a successful pack, which is why the text
// can say that the package is there.
inline std::string FolderNotOpened(const std::string& folder) {
  return folder + " could not be opened; it holds the package all the same.";
}
inline constexpr char NoPicker[] = "The system's folder picker cannot be opened here; type the folder's path.";

}  // namespace pack_window_texts
