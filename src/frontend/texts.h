// The front end's own texts. On Windows the Japanese ones were Shift-JIS for
// the ANSI code page; with Qt they are kept in UTF-8, the encoding of this
// source file and of QString::fromUtf8.
#pragma once

namespace tavox::texts {

inline constexpr const char* productName = "Tavox";
inline constexpr const char* productVersion = "4.06";

// The Print command with an empty file-name field.
inline constexpr const char* selectFileName = "ファイル名を選択して下さい。";
// A token of the option text that is not an option.
inline constexpr const char* wrongOption = "オプション指定に誤りがあります";
// A layout option typed into the option text.
inline constexpr const char* formatNotAnOption = "印刷形式はオプション指定出来ません\nラジオボタンで指定して下さい";

}  // namespace tavox::texts
