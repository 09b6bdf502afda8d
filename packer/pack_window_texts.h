// What the packer's window says.
#pragma once

namespace pack_window_texts {

inline constexpr char kCaption[] = "Livery kit: make an installer package";
inline constexpr char kLiveryLabel[] = "Livery folder (with livery.cfg and texture):";
inline constexpr char kOutLabel[] = "Output folder (NAME-package beside the livery folder when empty):";
inline constexpr char kBrowseLivery[] = "&Browse...";
inline constexpr char kBrowseOut[] = "Bro&wse...";
inline constexpr char kPack[] = "&Pack";
inline constexpr char kNotesLabel[] = "Problems and notes:";
inline constexpr char kOpenOut[] = "Open the output &folder";
inline constexpr char kTry[] = "&Try the installer";
inline constexpr char kClose[] = "Close";
inline constexpr char kStart[] = "Pick the livery folder, then press Pack.";
inline constexpr char kPacking[] = "Packing...";
inline constexpr char kNoLivery[] = "Nothing was made: pick the livery folder first.";
inline constexpr char kKitFolder[] =
    "Nothing was made: the output folder is the kit's own folder; pick another one, or leave it empty for "
    "NAME-package beside the livery folder.";
inline constexpr wchar_t kPickLivery[] = L"The livery folder";
inline constexpr wchar_t kPickOut[] = L"The output folder";
inline constexpr char kNoPicker[] = "The system's folder picker cannot be opened here; type the folder's path.";

}  // namespace pack_window_texts
