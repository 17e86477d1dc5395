// Block storage of the page's runs. Blocks stay linked for the whole run;
// a page reset only rewinds the chains, so a busy page pays for its blocks
// once and every later page reuses them.
#include <initializer_list>
#include <new>

#include "kanji/run_store.h"

namespace tavox {

namespace {

template <typename Block>
Block* obtainBlock(long& budget) {
  if (budget == 0) return nullptr;
  Block* block = new (std::nothrow) Block;
  if (block == nullptr) return nullptr;
  if (budget > 0) --budget;
  return block;
}

template <typename Block>
void freeChain(BlockChain<Block>& chain) {
  for (Block* block = chain.head; block != nullptr;) {
    Block* next = block->next;
    delete block;
    block = next;
  }
  chain.head = nullptr;
  chain.current = nullptr;
}

}  // namespace

RunBlock* KanjiRunStore::obtainRunBlock() { return obtainBlock<RunBlock>(blockBudget); }

TextBlock* KanjiRunStore::obtainTextBlock() { return obtainBlock<TextBlock>(blockBudget); }

KanjiRun* KanjiRunStore::takeRunSlotInNextBlock(BlockChain<RunBlock>& chain) {
  if (chain.head == nullptr) {
    RunBlock* block = obtainRunBlock();
    if (block == nullptr) return nullptr;
    chain.head = block;
    chain.current = block;
  } else if (chain.current->count + 1 > kRunsPerBlock) {
    RunBlock* next = chain.current->next;
    if (next == nullptr) {
      next = obtainRunBlock();
      if (next == nullptr) return nullptr;
      chain.current->next = next;
    }
    chain.current = next;
    chain.current->count = 0;
  }
  return &chain.current->entries[chain.current->count++];
}

void KanjiRunStore::resetPage() {
  for (BlockChain<RunBlock>* chain : {&kanjiRuns, &halfWidthRuns, &extraRuns}) {
    if (chain->head == nullptr) continue;
    chain->current = chain->head;
    for (RunBlock* b = chain->head; b != nullptr; b = b->next) b->count = 0;
  }
  if (textPool.head != nullptr) {
    textPool.current = textPool.head;
    for (TextBlock* b = textPool.head; b != nullptr; b = b->next) b->used = 0;
  }
}

void KanjiRunStore::release() {
  freeChain(kanjiRuns);
  freeChain(halfWidthRuns);
  freeChain(extraRuns);
  freeChain(textPool);
}

}  // namespace tavox
