/*
 * Cuts a program path down to a title and hands all but its first character to a replaceable
 * lower-casing function.
 */
#include "toolkit/application_title.h"

void AsciiLowerCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string ApplicationTitleFromPath(std::string_view program_path, LowerCaseFunction lower) {
  const size_t slash = program_path.find_last_of("\\/:");
  std::string_view name = slash == std::string_view::npos ? program_path : program_path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  // ".exe" leaves nothing before its stop, and name[0] below needs a character.
  if (name.empty()) return {};
  std::string rest(name.substr(1));
  lower(rest);
  return std::string(1, name[0]) + rest;
}
