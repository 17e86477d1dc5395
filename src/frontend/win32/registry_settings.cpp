/*
 * Keeps one registry key open and reads and writes two values through it. A key that could not be
 * opened, or was closed, is a null key_: reads then give none and writes give false, so callers
 * need no check first. Text crosses between UTF-8 and the registry's UTF-16 here.
 */
#include "frontend/win32/registry_settings.h"

#include "frontend/utf16.h"

namespace tavox::win32 {

RegistrySettings::RegistrySettings(const wchar_t* path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) == ERROR_SUCCESS)
    key_ = key;
}

std::optional<std::uint32_t> RegistrySettings::format() const {
  if (key_ == nullptr) return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof value;
  // size goes in as the room and comes out as the bytes stored, so a REG_DWORD of another length
  // is turned away too.
  if (RegQueryValueExW(key_, L"Format", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return std::nullopt;
  return value;
}

std::optional<std::string> RegistrySettings::option() const {
  if (key_ == nullptr) return std::nullopt;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key_, L"Option", nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  // One character more than stored: "ab" with its terminator is 6 bytes, which makes 4 characters
  // or 8 bytes of room. A text that outgrew this between the two calls fails the second and reads
  // as none.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key_, L"Option", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // A stored text need not end in its terminator.
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return utf8(text);
}

bool RegistrySettings::storeFormat(int id) {
  if (key_ == nullptr) return false;
  const DWORD value = static_cast<DWORD>(id);
  return RegSetValueExW(key_, L"Format", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

bool RegistrySettings::storeOption(const std::string& text) {
  if (key_ == nullptr) return false;
  const std::wstring wide = utf16(text);
  // The size is in bytes and counts the terminator: 6 for "ab".
  return RegSetValueExW(key_, L"Option", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void RegistrySettings::close() {
  if (key_ != nullptr) RegCloseKey(key_);
  key_ = nullptr;
}

}  // namespace tavox::win32
