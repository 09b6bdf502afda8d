// Whether a texture file's own header agrees with its size: a BMP or DDS
// cut short by a failed copy or export is caught before it is shipped.
#pragma once

#include <string>
#include <string_view>

// Why the file's header does not match its bytes, or "" when it does or
// when the format is not one whose size the header gives.
std::string TextureHeaderProblem(std::string_view name, std::string_view bytes);
