#include <windows.h>

#include "install/own_livery.h"

namespace {

// A description is a few kilobytes; a larger resource is not one of ours.
constexpr DWORD kMaxResource = 64 * 1024;

// The resource's bytes, nothing when absent; "" for an empty one.
std::optional<std::string> Resource(const wchar_t* name) {
  const HMODULE self = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(self, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return std::nullopt;
  const DWORD size = SizeofResource(self, found);
  const HGLOBAL loaded = LoadResource(self, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size > kMaxResource) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), size);
}

}  // namespace

std::optional<OwnLiveryTexts> ReadOwnLiveryTexts() {
  std::optional<std::string> description = Resource(kLiveryResource);
  if (!description) return std::nullopt;
  return OwnLiveryTexts{std::move(*description), Resource(kWelcomeResource).value_or("")};
}
