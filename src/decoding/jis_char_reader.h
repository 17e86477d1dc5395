// The character reader shared by readEucChar and readSjisChar, inline so
// that the display line reader, which takes every byte of a source through
// it, pays no call per byte.
//
// It passes bytes through, drops JIS escape sequences and delivers a
// two-byte character of 7-bit JIS as a converted pair over two calls: the
// first byte at once, the second on the very next call without any read.
#pragma once

#include "decoding/decoder_state.h"
#include "base/source_stream.h"

namespace tavox::jis {

// EUC form of a 7-bit JIS pair: bit 7 set in both bytes.
struct EucForm {
  static int first(int j1) { return (j1 | 0x80) & 0xFF; }
  static int second(int /*j1*/, int j2) { return (j2 | 0x80) & 0xFF; }
};

// Shift-JIS form of a 7-bit JIS pair.
struct SjisForm {
  static int first(int j1) { return ((j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0)) & 0xFF; }
  static int second(int j1, int j2) {
    if (j1 & 1) return (j2 + (j2 <= 0x5F ? 0x1F : 0x20)) & 0xFF;
    return (j2 + 0x7E) & 0xFF;
  }
};

constexpr int kEscape = 0x1B;

// The bytes of a 7-bit JIS pair.
constexpr bool isJisByte(int b) { return b >= 0x21 && b <= 0x7E; }

// Delivered as the second byte of a pair that was cut short: no pair has
// it, in either form.
constexpr int kNoSecondByte = 0xFF;

template <typename Form>
[[gnu::always_inline]] inline int readChar(JisReaderState& state, SourceStream& stream) {
  if (state.pending) {
    state.pending = false;
    return state.pendingByte;
  }
  for (;;) {
    const int b = stream.get();
    if (b == kEscape) {
      // ESC "$" x and ESC "(" x designate a set, ESC "K" and ESC "H" (the
      // NEC forms) enter and leave two-byte mode. Any other ESC is an
      // ordinary byte, and so is one whose sequence a line end cuts short:
      // the bytes after it are read again as text.
      const int e = stream.get();
      if (e == 'K' || e == 'H') {
        state.jisMode = e == 'K';
        continue;
      }
      if (e != '$' && e != '(') {
        stream.unget(e);
        return b;
      }
      const int final = stream.get();
      if (final != '\n' && final != '\r' && final != SourceStream::kEnd) {
        state.jisMode = e == '$';
        continue;
      }
      stream.unget(final);
      state.pendingByte = e;
      state.pending = true;
      return b;
    }
    // A line end always returns to one-byte mode, so a two-byte run never
    // spills into the next line.
    if (b == '\n' || b == '\r') {
      state.jisMode = false;
      return b;
    }
    if (!state.jisMode || b == SourceStream::kEnd) return b;
    // A byte that is no JIS byte (a blank, a tab, a control or high byte)
    // begins no pair: it is delivered as itself, for the path to take as
    // it takes that byte anywhere.
    if (!isJisByte(b)) return b;
    const int j2 = stream.get();
    if (j2 == SourceStream::kEnd) {
      state.pendingByte = -1;
    } else if (isJisByte(j2)) {
      state.pendingByte = Form::second(b, j2);
    } else {
      // The pair is cut short: its second byte is one no pair has, so the
      // path shows the character as not printable. A line end or an
      // escape is read again, to end the line or two-byte mode.
      if (j2 == '\n' || j2 == '\r' || j2 == kEscape) stream.unget(j2);
      state.pendingByte = kNoSecondByte;
    }
    state.pending = true;
    return Form::first(b);
  }
}

}  // namespace tavox::jis
