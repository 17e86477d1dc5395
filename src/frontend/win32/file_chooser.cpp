#include "frontend/win32/file_chooser.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "frontend/dialog_rules.h"
#include "frontend/utf16.h"

namespace tavox::win32 {

FileSelection chooseFiles(HWND owner, const std::string& jobDirectory) {
  // "C:" is the root of its drive, which the dialog opens as "C:\".
  const std::wstring directory = utf16(jobDirectory.size() == 2 && jobDirectory[1] == ':' ? jobDirectory + "\\"
                                                                                          : jobDirectory);
  static constexpr wchar_t kFilter[] = L"All file types\0*.*\0";
  // Room for many names; a choice that needs more is asked again with the
  // room the dialog says it needs.
  std::vector<wchar_t> buffer(32768, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = kFilter;
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = buffer.data();
    chooser.nMaxFile = static_cast<DWORD>(buffer.size());
    chooser.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
    chooser.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    buffer[0] = L'\0';
    if (GetOpenFileNameW(&chooser)) {
      // The texts up to the empty one that ends them.
      std::size_t end = 0;
      while (end + 1 < buffer.size() && !(buffer[end] == L'\0' && buffer[end + 1] == L'\0')) ++end;
      return dialogrules::selectionFromChooserAnswer(utf8(std::wstring_view(buffer.data(), end + 1)), '\\');
    }
    if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) break;
    const unsigned needed = *reinterpret_cast<const WORD*>(buffer.data());
    buffer.assign(std::max<std::size_t>(needed + 2, buffer.size() * 4), L'\0');
  }
  return {};
}

}  // namespace tavox::win32
