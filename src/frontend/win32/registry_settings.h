// The dialog's per-user settings in the registry, under
// HKEY_CURRENT_USER\Software\Orvane\tavox: `Format` (REG_DWORD, the checked
// format's radio id), stored at every click, and `Option` (REG_SZ, the
// option text), stored at Exit. Texts are UTF-8 here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tavox::win32 {

inline constexpr const wchar_t* kSettingsKey = L"Software\\Orvane\\tavox";
inline constexpr const char* kSettingsKeyName = "HKEY_CURRENT_USER\\Software\\Orvane\\tavox";

class RegistrySettings {
 public:
  // Opens the key (under HKEY_CURRENT_USER), creating it when missing;
  // isOpen() says whether it could be.
  explicit RegistrySettings(const wchar_t* key = kSettingsKey);
  ~RegistrySettings() { close(); }
  RegistrySettings(const RegistrySettings&) = delete;
  RegistrySettings& operator=(const RegistrySettings&) = delete;

  bool isOpen() const { return key_ != nullptr; }
  // The stored values as they are; none when missing, of another type or
  // size, or unreadable.
  std::optional<std::uint32_t> format() const;
  std::optional<std::string> option() const;
  // False when the value could not be written (or the key is closed).
  bool storeFormat(int id);
  bool storeOption(const std::string& text);
  void close();

 private:
  HKEY key_ = nullptr;
};

}  // namespace tavox::win32
