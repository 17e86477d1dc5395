// What the Windows dialog decides without Windows: its stored settings
// read back, the log's place as the window changes size, the option text
// checked before a job is opened, and the file chooser's answer made the
// job directory and the field's names. Tested on both systems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/file_selection.h"

namespace tavox::dialogrules {

// The format checked at a first start, or when the stored one cannot be read.
inline constexpr int kFirstStartFormat = 1012;
// The option text with its terminator fits in 128 bytes.
inline constexpr std::size_t kOptionTextMax = 127;

// The stored `Format` as the radio id to check: the default when there is
// none. An id that names no radio button leaves none checked.
int formatFromStored(std::optional<std::uint32_t> stored);
// The stored `Option` as the field's text: empty when it would not fit.
std::string optionFromStored(std::string_view stored);
// The option field's text as the job and the settings take it: at most 127
// bytes, cut before a character, never inside one.
std::string optionFieldText(std::string_view text);
// A field of blanks names no file.
bool namesNoFile(std::string_view fileText);

// The log list's place in a client area: 8 pixels from the left, right and
// bottom edges, from `top` down; nothing below zero.
struct Place {
  int x, y, width, height;
};
Place logPlace(int clientWidth, int clientHeight, int top);

// The first token of the option text that the option check would replace
// (one not beginning with '-', or a format option, which belongs to the
// radio buttons); empty when every token is an option.
std::string firstWrongOption(std::string_view optionText);

// The answer of the multi-select file chooser: texts separated by NUL
// bytes, ended by an empty one. One text is the path of the one file
// chosen; more are the directory, then the names in it. The directory is
// given without a trailing separator (a drive's root as "C:"); a name that
// holds a blank, which the blank-separated field cannot carry, is given as
// a pattern that matches it (each blank a '?', as no Windows name holds
// one). An empty answer selects nothing.
FileSelection selectionFromChooserAnswer(std::string_view answer, char separator);

}  // namespace tavox::dialogrules
