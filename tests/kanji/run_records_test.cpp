// Recording runs: the rewrite to JIS, the row-12 box codes, run boundaries,
// and the block storage that pages share.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "decoding/decoding.h"
#include "kanji/kanji.h"
#include "kanji_test_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::Line;
using test::lineOf;

// Feeds short EUC-JP lines to addKanjiRun and addHalfWidthRun, then reads the line, the run chains
// and the text pool to see what each call did. A call returns the number of bytes it covered and,
// on success, adds an entry with column, row and a pointer to zero-terminated text in the pool.
// Both chains and the pool grow in blocks paid for from one budget, so the storage tests set that
// budget to force reuse or failure. addKanjiRun rewrites the line in place, so a test that repeats
// a run builds a new line for it.
std::string textOf(const KanjiRun& run) { return reinterpret_cast<const char*>(run.bytes); }

// Copies exactly n bytes, zeros included, where textOf stops at the first zero. The range from + n
// must stay within the line.
std::string bytesAt(const Line& line, int from, int n) {
  return std::string(reinterpret_cast<const char*>(line.data()) + from, n);
}

TEST(KanjiRunRecords, RewritesTheRunToJisAndRecordsIt) {
  test::KanjiPage t;
  // The literal is split before the c because a hex escape takes in all hex digits that follow;
  // \xDCc would be read as one escape.
  Line line = lineOf("ab\xC6\xFC\xCB\xDC" "c");
  // The result counts bytes, not characters: two pairs from column 2 cover 4, and the c at column
  // 6 ends the run. Clearing the top bit turns C6 FC into 46 7C.
  EXPECT_EQ(addKanjiRun(t.runs, {0}, line.data(), 2), 4);
  EXPECT_EQ(bytesAt(line, 0, 7), "ab\x46\x7C\x4B\x5C" "c");
  const RunBlock* head = t.runs.kanjiRuns.head;
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(head->count, 1);
  EXPECT_EQ(head->entries[0].column, 2);
  EXPECT_EQ(head->entries[0].row, 0);
  EXPECT_EQ(textOf(head->entries[0]), "\x46\x7C\x4B\x5C");
}

std::string times(int n, const std::string& text) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

TEST(KanjiRunRecords, RunBoundariesAndPairs) {
  struct Case {
    const char* name;
    std::string line;
    int column;
    // Counts the bytes recorded. It is 0 for a lone last byte, although the call still clears that
    // byte's top bit.
    int covered;
    std::string lineAfter;  // the line's bytes after the call
    std::string recorded;   // the text recorded, empty for none
  };
  // The long cases aim at the edge between blocks of sixteen. Eight pairs fill the first block, so
  // AC A4 after them opens the second and must still be mapped. Eight times B0 AC followed by A4
  // A1 puts AC at byte 15 and A4 at byte 16: they look like a row 12 code across the edge but
  // belong to different pairs, so they become 2C and 24 unmapped.
  const Case cases[] = {
      {"row 12 box code becomes row 8", "\xAC\xA4", 0, 2, "\x28\x21", "\x28\x21"},
      {"row 12 code outside the map", "\xAC\xA2", 0, 2, "\x2C\x22", "\x2C\x22"},
      {"row 12 second byte as a second byte is not mapped", "\xB0\xAC\xA4\xA1", 0, 4,
       "\x30\x2C\x24\x21", "\x30\x2C\x24\x21"},
      {"a blank ends the run", "\xC6\xFC \xCB\xDC", 0, 2, "\x46\x7C \xCB\xDC", "\x46\x7C"},
      {"the byte after a first byte is its second", "\xC6" "A", 0, 2, "\x46" "A", "\x46" "A"},
      // A high byte standing last has no second byte: the scan stops before
      // the terminator and leaves that byte to a call of its own.
      {"pairs before a lone last byte", "\xC6\xFC\xFD", 0, 2, "\x46\x7C\xFD", "\x46\x7C"},
      {"a lone last byte is made 7-bit, nothing recorded", "a\xFD", 1, 0, "a\x7D", ""},
      // Long runs, which are taken sixteen bytes at a time.
      {"nine pairs and a blank", times(9, "\xC6\xFC") + " x", 0, 18, times(9, "\x46\x7C") + " x",
       times(9, "\x46\x7C")},
      {"a row 12 code in the second block of sixteen", times(8, "\xC6\xFC") + "\xAC\xA4\xC6\xFC", 0, 20,
       times(8, "\x46\x7C") + "\x28\x21\x46\x7C", times(8, "\x46\x7C") + "\x28\x21\x46\x7C"},
      {"row 12 first byte as a second byte in a long run", times(8, "\xB0\xAC") + "\xA4\xA1", 0, 18,
       times(8, "\x30\x2C") + "\x24\x21", times(8, "\x30\x2C") + "\x24\x21"},
      {"sixteen high bytes and a lone last one", times(8, "\xC6\xFC") + "\xFD", 0, 16,
       times(8, "\x46\x7C") + "\xFD", times(8, "\x46\x7C")},
      {"a low second byte inside a long run", times(4, "\xC6\xFC") + "\xC6" "A" + times(4, "\xC6\xFC"), 2, 16,
       "\xC6\xFC" + times(3, "\x46\x7C") + "\x46" "A" + times(4, "\x46\x7C"),
       times(3, "\x46\x7C") + "\x46" "A" + times(4, "\x46\x7C")},
      {"a blank inside the first block, pairs after it untouched", times(2, "\xC6\xFC") + " " + times(5, "\xC6\xFC"), 0,
       4, times(2, "\x46\x7C") + " " + times(5, "\xC6\xFC"), times(2, "\x46\x7C")},
      {"a row 12 code among twenty pairs", times(10, "\xC6\xFC") + "\xAC\xA4" + times(9, "\xC6\xFC"), 0, 40,
       times(10, "\x46\x7C") + "\x28\x21" + times(9, "\x46\x7C"),
       times(10, "\x46\x7C") + "\x28\x21" + times(9, "\x46\x7C")},
      {"seventeen pairs and a lone last byte", times(17, "\xC6\xFC") + "\xFD", 0, 34, times(17, "\x46\x7C") + "\xFD",
       times(17, "\x46\x7C")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh page, so the run under test is entry 0 and the count is exactly 1.
    test::KanjiPage t;
    Line line = lineOf(c.line);
    EXPECT_EQ(addKanjiRun(t.runs, {3}, line.data(), c.column), c.covered);
    // One byte beyond the text is compared as well, so a call that overwrote the terminator would
    // show up here.
    EXPECT_EQ(bytesAt(line, 0, static_cast<int>(c.line.size()) + 1), c.lineAfter + '\0');
    const RunBlock* head = t.runs.kanjiRuns.head;
    // When nothing is recorded, a run block may or may not have been opened; the test accepts
    // either.
    if (c.recorded.empty()) {
      EXPECT_TRUE(head == nullptr || head->count == 0);
    } else {
      ASSERT_NE(head, nullptr);
      ASSERT_EQ(head->count, 1);
      EXPECT_EQ(head->entries[0].column, c.column);
      EXPECT_EQ(head->entries[0].row, 3);
      EXPECT_EQ(textOf(head->entries[0]), c.recorded);
    }
  }
}

// Tries all 94 second bytes of row 12 one by one. A first byte of 0x28 afterwards marks a mapped
// code; any other must keep 0x2C and lose just the top bit of its second byte.
TEST(KanjiRunRecords, Row12MapCoversEveryRow8BoxCharacter) {
  std::set<int> row8;
  int mapped = 0;
  for (int second = 0xA1; second <= 0xFE; ++second) {
    test::KanjiPage t;
    Line line = lineOf(std::string{'\xAC', static_cast<char>(second)});
    ASSERT_EQ(addKanjiRun(t.runs, {0}, line.data(), 0), 2);
    if (line[0] == 0x28) {
      ++mapped;
      // Several row 12 codes share one row 8 character, so the set collects the distinct targets
      // while the counter counts the codes.
      row8.insert(line[1]);
    } else {
      EXPECT_EQ(line[0], 0x2C);
      EXPECT_EQ(line[1], second & 0x7F) << std::hex << second;
    }
  }
  // 68 codes are mapped and the remaining 26 keep row 12. The range 0x21 to 0x40 holds exactly 32
  // values, so 32 distinct targets with these two ends leave no gap.
  EXPECT_EQ(mapped, 68);
  ASSERT_EQ(row8.size(), 32u);
  EXPECT_EQ(*row8.begin(), 0x21);
  EXPECT_EQ(*row8.rbegin(), 0x40);
}

TEST(KanjiRunRecords, TwoByteRunsSeparatedByBlanks) {
  // A half-width katakana stands as a blank in the text, so it separates too.
  test::KanjiPage t;
  Line line = lineOf("\xC6\xFC \xCB\xDC");
  EXPECT_EQ(addKanjiRun(t.runs, {0}, line.data(), 0), 2);
  // The first call stops in front of the blank at column 2. Stepping over the blank is left to the
  // caller, which starts again at column 3.
  EXPECT_EQ(addKanjiRun(t.runs, {0}, line.data(), 3), 2);
  const RunBlock* head = t.runs.kanjiRuns.head;
  ASSERT_EQ(head->count, 2);
  EXPECT_EQ(head->entries[1].column, 3);
  EXPECT_EQ(textOf(head->entries[1]), "\x4B\x5C");
}

// Half-width characters take one byte each and are recorded with the top bit set, unlike the
// pairs, which are stored as 7-bit JIS.
TEST(KanjiRunRecords, HalfWidthRunsEndAtBlanks) {
  test::KanjiPage t;
  Line half = lineOf("\xB1\xB2 \xB3");
  EXPECT_EQ(addHalfWidthRun(t.runs, {1}, half.data(), 0), 2);
  EXPECT_EQ(addHalfWidthRun(t.runs, {1}, half.data(), 3), 1);
  const RunBlock* head = t.runs.halfWidthRuns.head;
  ASSERT_EQ(head->count, 2);
  EXPECT_EQ(head->entries[0].column, 0);
  EXPECT_EQ(head->entries[0].row, 1);
  EXPECT_EQ(textOf(head->entries[0]), "\xB1\xB2");
  EXPECT_EQ(head->entries[1].column, 3);
  EXPECT_EQ(textOf(head->entries[1]), "\xB3");
  // The half-width runs have a chain of their own; using it opens no block in the kanji chain.
  EXPECT_EQ(t.runs.kanjiRuns.head, nullptr);
}

TEST(KanjiRunRecords, TextsOfBothChainsShareThePool) {
  test::KanjiPage t;
  Line line = lineOf("\xC6\xFC");
  Line half = lineOf("\xB1");
  addKanjiRun(t.runs, {0}, line.data(), 0);
  addHalfWidthRun(t.runs, {0}, half.data(), 0);
  const TextBlock* pool = t.runs.textPool.head;
  ASSERT_NE(pool, nullptr);
  // Each text takes its length plus a terminator: 2 + 1 for the pair and 1 + 1 for the half-width
  // byte make 5.
  EXPECT_EQ(pool->used, 5);
  // The length is given explicitly because the zero after the first text would otherwise end the
  // expected string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pool->bytes), 5),
            std::string("\x46\x7C\0\xB1\0", 5));
}

// Records one run per row, so an entry's row tells which run it is. The function returns void
// because ASSERT_EQ needs that; a failure leaves this helper but not the test that called it.
void addRuns(test::KanjiPage& t, int count) {
  for (int i = 0; i < count; ++i) {
    // The line is built anew each time, since the call before cleared the top bits that mark a
    // run.
    Line line = lineOf("\xC6\xFC");
    ASSERT_EQ(addKanjiRun(t.runs, {i}, line.data(), 0), 2) << "run " << i;
  }
}

TEST(KanjiRunStorage, The201stRunOpensASecondBlockThatLaterPagesReuse) {
  test::KanjiPage t;
  KanjiRunStore& store = t.runs;
  // 201 texts of 3 bytes use 603 bytes and fit one text block, while 200 entries fill a run block,
  // so the budget is spent exactly.
  store.blockBudget = 3;  // one text block, two run blocks
  addRuns(t, 201);
  RunBlock* head = store.kanjiRuns.head;
  ASSERT_NE(head->next, nullptr);
  RunBlock* second = head->next;
  EXPECT_EQ(head->count, 200);
  EXPECT_EQ(second->count, 1);
  EXPECT_EQ(second->entries[0].row, 200);
  EXPECT_EQ(store.kanjiRuns.current, second);
  EXPECT_EQ(store.blockBudget, 0);

  // The reset empties the blocks and moves current back to the head but keeps the chain linked,
  // which lets the next page refill it without spending budget.
  store.resetPage();
  EXPECT_EQ(store.kanjiRuns.current, head);
  EXPECT_EQ(head->count, 0);
  EXPECT_EQ(second->count, 0);
  EXPECT_EQ(store.textPool.head->used, 0);

  // No budget left: the second page can only succeed by reusing the blocks.
  addRuns(t, 201);
  EXPECT_EQ(store.kanjiRuns.head, head);
  EXPECT_EQ(head->next, second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(head->count, 200);
  EXPECT_EQ(second->count, 1);
  EXPECT_EQ(second->entries[0].row, 200);
}

// When no further run block can be had, the call reports 0 and the 200 runs already recorded stay
// in place.
TEST(KanjiRunStorage, NoSecondBlockLeavesTheFirstFull) {
  test::KanjiPage t;
  KanjiRunStore& store = t.runs;
  store.blockBudget = 2;  // one text block, one run block
  addRuns(t, 200);
  Line line = lineOf("\xC6\xFC");
  EXPECT_EQ(addKanjiRun(t.runs, {200}, line.data(), 0), 0);
  EXPECT_EQ(bytesAt(line, 0, 2), "\x46\x7C");  // already 7-bit for the page loop
  // After the failure current still points at the full block, not at null.
  EXPECT_EQ(store.kanjiRuns.current, store.kanjiRuns.head);
  EXPECT_EQ(store.kanjiRuns.head->count, 200);
  EXPECT_EQ(store.kanjiRuns.head->next, nullptr);
}

// With no budget the line is still rewritten to 7-bit, yet both calls return 0 and no chain gets a
// head.
TEST(KanjiRunStorage, NoStorageAtAll) {
  test::KanjiPage t;
  t.runs.blockBudget = 0;
  Line line = lineOf("\xC6\xFC\xCB\xDC");
  Line half = lineOf("\xB1\xB2");
  EXPECT_EQ(addKanjiRun(t.runs, {0}, line.data(), 0), 0);
  EXPECT_EQ(bytesAt(line, 0, 4), "\x46\x7C\x4B\x5C");
  EXPECT_EQ(addHalfWidthRun(t.runs, {0}, half.data(), 0), 0);
  EXPECT_EQ(t.runs.kanjiRuns.head, nullptr);
  EXPECT_EQ(t.runs.halfWidthRuns.head, nullptr);
  EXPECT_EQ(t.runs.textPool.head, nullptr);
}

TEST(KanjiRunStorage, ATextNeverStraddlesTwoBlocks) {
  test::KanjiPage t;
  KanjiRunStore& store = t.runs;
  // 45 runs of 180 bytes and their terminators use 8145 bytes; the 46th
  // (181 more) does not fit and goes whole into a second block.
  Line half = lineOf(std::string(180, '\xB1'));
  for (int i = 0; i < 45; ++i) ASSERT_EQ(addHalfWidthRun(t.runs, {i}, half.data(), 0), 180);
  TextBlock* first = store.textPool.head;
  EXPECT_EQ(first->used, 8145);
  ASSERT_EQ(addHalfWidthRun(t.runs, {45}, half.data(), 0), 180);
  TextBlock* second = first->next;
  ASSERT_NE(second, nullptr);
  // The 47 bytes left in the first block stay unused; its count must not move when the text goes
  // elsewhere.
  EXPECT_EQ(first->used, 8145);
  EXPECT_EQ(second->used, 181);
  // Entry 45 is the 46th run. It is still in the first run block, which has room for 200, although
  // its text starts the second text block.
  const KanjiRun& last = store.halfWidthRuns.head->entries[45];
  EXPECT_EQ(last.bytes, second->bytes);
  EXPECT_EQ(textOf(last), std::string(180, '\xB1'));
}

TEST(KanjiRunStorage, ReserveTextFillsABlockExactly) {
  test::KanjiPage t;
  KanjiRunStore& store = t.runs;
  // The first call is there to open a block, whose fill level the next line then sets by hand.
  ASSERT_TRUE(reserveText(store, 10));
  TextBlock* first = store.textPool.head;
  first->used = 8100;
  EXPECT_TRUE(reserveText(store, 91));  // 8100 + 91 + 1 == 8192
  EXPECT_EQ(store.textPool.current, first);
  // One byte more would need 8100 + 92 + 1 = 8193, so the pool moves on to a new block.
  EXPECT_TRUE(reserveText(store, 92));
  EXPECT_NE(store.textPool.current, first);
  EXPECT_EQ(first->next, store.textPool.current);
  // Reserving makes room without claiming it: used stays 0 until a text is stored.
  EXPECT_EQ(store.textPool.current->used, 0);
  // A text of the full block size leaves no byte for its terminator, so even an empty block is too
  // small.
  EXPECT_FALSE(reserveText(store, kTextBlockBytes));  // could never fit
}

TEST(KanjiRunStorage, ReleaseFreesEverything) {
  test::KanjiPage t;
  addRuns(t, 201);
  t.runs.release();
  EXPECT_EQ(t.runs.kanjiRuns.head, nullptr);
  // The current pointer has to be cleared along with the head, or the next run would be written
  // into a freed block.
  EXPECT_EQ(t.runs.kanjiRuns.current, nullptr);
  EXPECT_EQ(t.runs.textPool.head, nullptr);
  // And the store serves again afterwards.
  addRuns(t, 1);
  EXPECT_EQ(t.runs.kanjiRuns.head->count, 1);
}

}  // namespace
}  // namespace tavox
