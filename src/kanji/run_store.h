// Storage for the runs of two-byte characters and half-width katakana of the
// page being written. Blocks are kept for the whole run and reused page
// after page, so after the busiest page nothing more is allocated.
#pragma once

#include <cstdint>

#include "pages/page_writer.h"

namespace tavox {

// A run as the page's writer takes it: its first cell's column after the
// usual number field, its display line's index on the page, its text
// (NUL-terminated, in the text pool) and the bytes before the text's first
// NUL, the terminator or one earlier.
using KanjiRun = JapaneseRun;

constexpr int kRunsPerBlock = 200;
constexpr int kTextBlockBytes = 8192;

struct RunBlock {
  RunBlock* next = nullptr;
  int count = 0;
  KanjiRun entries[kRunsPerBlock];
};

// Bytes past a block's last text that a reader may load along with it, so
// that a text is read sixteen bytes at a time wherever it stands.
constexpr int kTextBlockSlack = 16;

struct TextBlock {
  TextBlock* next = nullptr;
  int used = 0;
  std::uint8_t bytes[kTextBlockBytes + kTextBlockSlack];
};

template <typename Block>
struct BlockChain {
  Block* head = nullptr;
  Block* current = nullptr;
};

// Visits the runs of a chain from its head, stopping at the first empty block.
template <typename Visit>
void forEachRun(BlockChain<RunBlock>& chain, Visit visit) {
  for (RunBlock* block = chain.head; block != nullptr && block->count != 0; block = block->next) {
    for (int i = 0; i < block->count; ++i) visit(block->entries[i]);
  }
}

struct KanjiRunStore {
  BlockChain<RunBlock> kanjiRuns;
  BlockChain<RunBlock> halfWidthRuns;
  // Characters beyond JIS X 0208, one per entry: their UCS-2 codes as
  // big-endian pairs.
  BlockChain<RunBlock> extraRuns;
  BlockChain<TextBlock> textPool;
  // Blocks that may still be obtained in this run; negative means no limit.
  // Lets tests show what happens when storage runs out.
  long blockBudget = -1;

  KanjiRunStore() = default;
  KanjiRunStore(const KanjiRunStore&) = delete;
  KanjiRunStore& operator=(const KanjiRunStore&) = delete;
  ~KanjiRunStore() { release(); }

  // Page reset: every chain restarts at its head with its blocks emptied.
  void resetPage();
  // Frees every block.
  void release();

  // A fresh block from the heap, counted against blockBudget; null when the
  // budget is spent or the heap has no room.
  RunBlock* obtainRunBlock();
  TextBlock* obtainTextBlock();
  // The entry slot for the next run of `chain`: continues in the current
  // block, moves on to a spare block, or links a new one. Null when no
  // block can be obtained; the chain is then unchanged.
  KanjiRun* takeRunSlot(BlockChain<RunBlock>& chain) {
    RunBlock* block = chain.current;
    if (block != nullptr && block->count < kRunsPerBlock) return &block->entries[block->count++];
    return takeRunSlotInNextBlock(chain);
  }

 private:
  // takeRunSlot where the current block is full or there is none yet.
  KanjiRun* takeRunSlotInNextBlock(BlockChain<RunBlock>& chain);
};

}  // namespace tavox
