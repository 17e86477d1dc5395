// Recording the page's runs of two-byte characters and half-width katakana.
// The Courier text leaves blanks under them; the runs are set over those
// blanks in the Japanese fonts when the page ends.
#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_scan.h"
#include "kanji/kanji.h"

namespace tavox {

namespace {

// Row 12 is unassigned in the standard set, but some editors put box-drawing
// characters there. Each entry maps a row-12 second byte (EUC, first byte
// 0xAC) to the row-8 second byte (first byte 0xA8) of the same shape.
struct Row12Entry {
  std::uint8_t row12;
  std::uint8_t row8;
};

constexpr Row12Entry row12Map[] = {
    {0xA4, 0xA1}, {0xA6, 0xA2}, {0xB0, 0xA3}, {0xB4, 0xA4}, {0xBC, 0xA5}, {0xB8, 0xA6},
    {0xC0, 0xA7}, {0xD0, 0xA8}, {0xC8, 0xA9}, {0xD8, 0xAA}, {0xE0, 0xAB}, {0xA5, 0xAC},
    {0xA7, 0xAD}, {0xB3, 0xAE}, {0xB7, 0xAF}, {0xBF, 0xB0}, {0xBB, 0xB1}, {0xC7, 0xB2},
    {0xD7, 0xB3}, {0xCF, 0xB4}, {0xDF, 0xB5}, {0xEF, 0xB6}, {0xC4, 0xB7}, {0xD3, 0xB8},
    {0xCC, 0xB9}, {0xDB, 0xBA}, {0xE3, 0xBB}, {0xC1, 0xBC}, {0xD4, 0xBD}, {0xC9, 0xBE},
    {0xDC, 0xBF}, {0xE6, 0xC0}, {0xB1, 0xA3}, {0xB2, 0xA3}, {0xB5, 0xA4}, {0xB6, 0xA4},
    {0xB9, 0xA6}, {0xBA, 0xA6}, {0xBD, 0xA5}, {0xBE, 0xA5}, {0xC2, 0xA7}, {0xC3, 0xA7},
    {0xC5, 0xA7}, {0xC6, 0xA7}, {0xCA, 0xA9}, {0xCB, 0xA9}, {0xCD, 0xA9}, {0xCE, 0xA9},
    {0xD1, 0xA8}, {0xD2, 0xA8}, {0xD5, 0xA8}, {0xD6, 0xA8}, {0xD9, 0xAA}, {0xDA, 0xAA},
    {0xDD, 0xAA}, {0xDE, 0xAA}, {0xE1, 0xAB}, {0xE2, 0xAB}, {0xE4, 0xAB}, {0xE5, 0xAB},
    {0xE7, 0xAB}, {0xE8, 0xAB}, {0xE9, 0xAB}, {0xEA, 0xAB}, {0xEB, 0xBB}, {0xEC, 0xBB},
    {0xED, 0xC0}, {0xEE, 0xC0},
};
static_assert(sizeof(row12Map) / sizeof(row12Map[0]) == 68);

// Rewrites a row-12 box-drawing pair to its row-8 equivalent (EUC).
void mapRow12(std::uint8_t* pair) {
  if (pair[0] != 0xAC) return;
  for (const Row12Entry& e : row12Map) {
    if (e.row12 == pair[1]) {
      pair[0] = 0xA8;
      pair[1] = e.row8;
      return;
    }
  }
}

// The entry and the room in the text pool for a run of n bytes of `chain`
// at `column` of the line; the caller fills in the text and its
// terminator. Null when no storage was available.
KanjiRun* newRun(KanjiRunStore& store, BlockChain<RunBlock>& chain, RunLine line, int column, int n) {
  if (!reserveText(store, n)) return nullptr;
  KanjiRun* entry = store.takeRunSlot(chain);
  if (entry == nullptr) return nullptr;
  TextBlock* block = store.textPool.current;
  entry->column = column + line.shift;
  entry->row = line.index;
  entry->bytes = block->bytes + block->used;
  entry->length = n;
  block->used += n + 1;
  return entry;
}

// Records n bytes as a run of `chain` at `column` of the line. False when
// no storage was available.
bool recordRun(KanjiRunStore& store, BlockChain<RunBlock>& chain, RunLine line, int column,
               const std::uint8_t* bytes, int n) {
  KanjiRun* entry = newRun(store, chain, line, column, n);
  if (entry == nullptr) return false;
  std::memcpy(entry->bytes, bytes, static_cast<std::size_t>(n));
  entry->bytes[n] = 0;
  return true;
}

// The pairs of a run of two-byte characters from `run` (base/byte_scan.h):
// each a high first byte and a second byte before the terminator (the byte
// after a first byte is always its second). A high byte that stands last, with only the
// terminator after it, is no pair. Returns the bytes the pairs cover and
// tells whether one of them is unusual: a first byte of row 12, or a byte
// 0x80, which is NUL once made 7-bit.
using scan::scanPairs;
using scan::takePairs;

}  // namespace

bool reserveText(KanjiRunStore& store, int n) {
  if (n < 0 || n + 1 > kTextBlockBytes) return false;
  BlockChain<TextBlock>& pool = store.textPool;
  if (pool.head == nullptr) {
    TextBlock* block = store.obtainTextBlock();
    if (block == nullptr) return false;
    pool.head = block;
    pool.current = block;
    return true;
  }
  if (pool.current->used + n + 1 <= kTextBlockBytes) return true;
  // A text never straddles two blocks: the rest of this one stays empty.
  TextBlock* next = pool.current->next;
  if (next == nullptr) {
    next = store.obtainTextBlock();
    if (next == nullptr) return false;
    pool.current->next = next;
  }
  pool.current = next;
  pool.current->used = 0;
  return true;
}

int addKanjiRun(KanjiRunStore& store, RunLine line, std::uint8_t* text, int column) {
  std::uint8_t* const run = text + column;
  bool unusual = false;
  const int n = scanPairs(run, unusual);
  if (n == 0) {
    // The lone last byte: made 7-bit like any byte that could not be set in
    // the Japanese font, so the caller shows it as a one-byte character.
    run[0] &= 0x7F;
    return 0;
  }
  if (unusual) {
    for (int p = 0; p < n; p += 2) mapRow12(run + p);
  }
  // Made 7-bit even without storage: the caller then shows the bytes as
  // one-byte characters.
  KanjiRun* entry = newRun(store, store.kanjiRuns, line, column, n);
  takePairs(run, entry != nullptr ? entry->bytes : nullptr, n);
  if (entry == nullptr) return 0;
  entry->bytes[n] = 0;
  // The run's string ends at a NUL that a pair made 7-bit holds.
  if (unusual) entry->length = static_cast<int>(std::find(run, run + n, 0) - run);
  return n;
}

bool addExtraRun(KanjiRunStore& store, RunLine line, int column, std::uint16_t code) {
  const std::uint8_t pair[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
  return recordRun(store, store.extraRuns, line, column, pair, 2);
}

int addHalfWidthRun(KanjiRunStore& store, RunLine line, const std::uint8_t* halfWidth, int column) {
  int n = 0;
  while (halfWidth[column + n] != ' ' && halfWidth[column + n] != 0) ++n;
  if (n == 0) return 0;
  return recordRun(store, store.halfWidthRuns, line, column, halfWidth + column, n) ? n : 0;
}

}  // namespace tavox
