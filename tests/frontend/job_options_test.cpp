// The job options: their values as users write them, the IPP attributes
// they become, and the words of a failure to open in each front end's voice.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "frontend/failure_words.h"
#include "frontend/job_options.h"

namespace tavox {
namespace {

using Ranges = std::vector<PageRange>;

// Each parser returns an optional: an accepted word gives its value, and everything else tried
// here gives nullopt, so a caller can tell a bad value from a real one. The whole text has to
// match; blanks are not trimmed and a good start does not save a bad tail.
TEST(JobOptions, ValuesAsUsersWriteThem) {
  EXPECT_EQ(parseCopies("1"), 1);
  EXPECT_EQ(parseCopies("9999"), 9999);
  // 0 and 10000 lie just outside the accepted range of 1 to 9999. "+2" and " 2" are forms that
  // strtol would take, so a parser resting on it alone fails here. The last number does not fit in
  // an int and must come back as nullopt, not as a wrapped value.
  for (const char* wrong : {"0", "10000", "-1", "+2", "2x", "", " 2", "99999999999"})
    EXPECT_EQ(parseCopies(wrong), std::nullopt) << wrong;

  EXPECT_EQ(parseSides("one-sided"), Sides::oneSided);
  EXPECT_EQ(parseSides("two-sided-long-edge"), Sides::longEdge);
  EXPECT_EQ(parseSides("two-sided-short-edge"), Sides::shortEdge);
  EXPECT_EQ(parseSides("duplex"), std::nullopt);

  for (int pages : {1, 2, 4, 6, 9, 16}) {
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(parseNumberUp(std::to_string(pages))) << pages;
    // sheetPages undoes parseNumberUp: "6" becomes an enumerator, and that enumerator gives 6
    // again.
    EXPECT_EQ(sheetPages(*parseNumberUp(std::to_string(pages))), pages);
  }
  // 3 and 32 are well-formed numbers but not among the six sheet layouts, so the check is for
  // membership, not for a range.
  for (const char* wrong : {"3", "0", "32", "two", ""}) EXPECT_EQ(parseNumberUp(wrong), std::nullopt) << wrong;

  EXPECT_EQ(parseCollate("yes"), true);
  // "no" gives an optional that holds false, which is not the same as nullopt. Testing the
  // optional itself as a condition would take "no" for yes.
  EXPECT_EQ(parseCollate("no"), false);
  EXPECT_EQ(parseCollate("true"), std::nullopt);
}

TEST(JobOptions, PageRanges) {
  struct Row {
    const char* text;
    // There are two kinds of nullopt in this table: here it means the whole text is refused, while
    // as the end of a range it means up to the last page. So "10-" is accepted as {10, nullopt}.
    std::optional<Ranges> ranges;
  };
  const std::vector<Row> rows = {
      {"3", Ranges{{3, 3}}},
      {"1-4,7,10-", Ranges{{1, 4}, {7, 7}, {10, std::nullopt}}},
      {"2-2", Ranges{{2, 2}}},
      {"4-1", std::nullopt},      // backwards
      {"5,3", std::nullopt},      // IPP wants ascending ranges
      {"1-4,4-6", std::nullopt},  // overlapping
      {"3-,7", std::nullopt},     // nothing after a range to the end
      {"0", std::nullopt},
      {"", std::nullopt},
      {"1,", std::nullopt},
      {"-3", std::nullopt},
      {"a-b", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(parsePageRanges(row.text), row.ranges) << row.text;
  // The text written out gives both ends of each range, as an IPP range has two integer bounds:
  // the single page 7 becomes 7-7, and the open end becomes INT_MAX.
  EXPECT_EQ(pageRangesText(*parsePageRanges("1-4,7,10-")), "1-4,7-7,10-" + std::to_string(INT_MAX));
}

TEST(JobOptions, AttributesOfTheOptionsSet) {
  // Options left alone produce no attribute at all, so nothing is asked of the printer that the
  // user did not set.
  EXPECT_TRUE(jobAttributes(JobOptions{}).empty());
  // collate is not touched here, yet the expected list has collated copies: that is the default
  // once there is more than one copy.
  JobOptions all;
  all.copies = 3;
  all.sides = Sides::shortEdge;
  all.pages = {{2, 5}};
  all.numberUp = NumberUp::four;
  all.paper = PaperSize::Letter;
  // Vectors compare element by element, so the order of the attributes is fixed as well as their
  // content: jobAttributes has to keep copies first and media last.
  EXPECT_EQ(jobAttributes(all), (std::vector<JobAttribute>{
                                    {"copies", "3"},
                                    {"multiple-document-handling", "separate-documents-collated-copies"},
                                    {"sides", "two-sided-short-edge"},
                                    {"page-ranges", "2-5"},
                                    {"number-up", "4"},
                                    {"media", "na_letter_8.5x11in"},
                                }));
  JobOptions uncollated;
  uncollated.copies = 2;
  // Turning collation off changes the value of the handling attribute and does not remove it; with
  // two copies the attribute is sent either way.
  uncollated.collate = false;
  EXPECT_EQ(jobAttributes(uncollated),
            (std::vector<JobAttribute>{{"copies", "2"},
                                       {"multiple-document-handling", "separate-documents-uncollated-copies"}}));
  // One copy has nothing to collate.
  JobOptions one;
  one.copies = 1;
  EXPECT_EQ(jobAttributes(one), (std::vector<JobAttribute>{{"copies", "1"}}));
}

// Each row gives one failure and the lines expected in both voices. The spoolerCalls voice gives
// two lines, the failed call with its code and then the server's words; the sentences voice gives
// one line, worded from the reason.
TEST(FailureWords, EachVoiceWordsTheFailureItsWay) {
  using Reason = SpoolFailure::Reason;
  using Stage = SpoolFailure::Stage;
  auto failure = [](Stage stage, long code, const char* words, Reason reason) {
    // The fields are filled by position, so this line depends on the order in which SpoolFailure
    // declares them. The server is the same for each failure, and its name turns up in the
    // sentences about missing queues.
    SpoolFailure f{stage, code, words, reason, "localhost:631"};
    return f;
  };
  SpoolFailure notOffered = failure(Stage::document, 1035, "The printer does not support sides.", Reason::notOffered);
  notOffered.refused = {"sides", "two-sided-long-edge"};
  notOffered.offered = "one-sided";
  // The server's words are empty here, so the sentence has to come from the refused attribute and
  // the offered values alone. The other voice still gives its second line, as an empty string.
  SpoolFailure noPaper = failure(Stage::document, 1035, "", Reason::notOffered);
  noPaper.refused = {"media", "jis_b4_257x364mm"};
  noPaper.offered = "na_letter_8.5x11in,iso_a4_210x297mm";
  SpoolFailure noRanges = failure(Stage::document, 1035, "", Reason::notOffered);
  noRanges.refused = {"page-ranges", "1-2"};
  // For page ranges the offer is a yes or no and not a list, so the sentence says that there is no
  // choice instead of printing "false" as if it were a value.
  noRanges.offered = "false";
  struct Row {
    SpoolFailure failure;
    std::string queue;
    std::vector<std::string> spoolerCalls, sentences;
  };
  // The stage picks the call that is named: printer gives OpenPrinter with the queue's name,
  // document gives StartDocPrinter with the target copy:/x. The first two rows differ only in the
  // queue, and the empty name gets a sentence of its own about the default queue.
  const std::vector<Row> rows = {
      {failure(Stage::printer, 1030, "The printer or class does not exist.", Reason::noSuchQueue), "nope",
       {"OpenPrinter for 'nope' failed: 1030", "The printer or class does not exist."},
       {"There is no queue nope on the print server at localhost:631."}},
      {failure(Stage::printer, 1030, "The printer or class does not exist.", Reason::noSuchQueue), "",
       {"OpenPrinter for '' failed: 1030", "The printer or class does not exist."},
       {"No queue is named, and there is no default queue on the print server at localhost:631."}},
      {failure(Stage::printer, 1282, "Host is down", Reason::serverUnreachable), "q",
       {"OpenPrinter for 'q' failed: 1282", "Host is down"},
       {unreachableServerAdvice("localhost:631")}},
      {failure(Stage::document, 1286, "Destination \"q\" is not accepting jobs.", Reason::notAccepting), "q",
       {"StartDocPrinter on 'copy:/x' failed: 1286", "Destination \"q\" is not accepting jobs."},
       {"The queue q is not accepting jobs."}},
      {notOffered, "office",
       {"StartDocPrinter on 'copy:/x' failed: 1035", "The printer does not support sides."},
       {"The queue office does not offer two-sided printing on the long edge (sides=two-sided-long-edge); it "
        "offers: one-sided."}},
      {noPaper, "office", {"StartDocPrinter on 'copy:/x' failed: 1035", ""},
       {"The queue office does not offer b4 paper (media=jis_b4_257x364mm); it offers: "
        "na_letter_8.5x11in,iso_a4_210x297mm."}},
      {noRanges, "office", {"StartDocPrinter on 'copy:/x' failed: 1035", ""},
       {"The queue office does not offer printing some pages only (page-ranges=1-2); it offers no choice of it."}},
      {failure(Stage::document, 1281, "Internal Server Error", Reason::other), "q",
       {"StartDocPrinter on 'copy:/x' failed: 1281", "Internal Server Error"},
       {"No job could be made on the queue q: Internal Server Error"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(openFailureTexts(row.failure, FailureVoice::spoolerCalls, row.queue, "copy:/x"), row.spoolerCalls)
        << row.failure.words;
    // The voice is an argument and no part of the failure, so the same failure can be worded both
    // ways.
    EXPECT_EQ(openFailureTexts(row.failure, FailureVoice::sentences, row.queue, "copy:/x"), row.sentences)
        << row.failure.words;
  }
}

// A socket path, localhost and the bracketed IPv6 loopback count as this machine; another host
// name does not. The advice turns on that difference.
TEST(FailureWords, ServerAdviceSaysWhereCupsShouldRun) {
  EXPECT_TRUE(isLocalServer("/run/cups/cups.sock"));
  EXPECT_TRUE(isLocalServer("localhost:631"));
  EXPECT_TRUE(isLocalServer("[::1]:631"));
  EXPECT_FALSE(isLocalServer("printhost:631"));
  // Only a fragment of each advice is fixed here, so the rest may be reworded. The table above
  // compares with the function's own result and would not notice a change of wording.
  EXPECT_NE(unreachableServerAdvice("localhost:631").find("CUPS is not running on this machine"), std::string::npos);
  EXPECT_NE(unreachableServerAdvice("printhost:631").find("Check that CUPS is running there"), std::string::npos);
}

}  // namespace
}  // namespace tavox
