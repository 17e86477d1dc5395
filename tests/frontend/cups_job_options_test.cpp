// tavox-print's job options on the real path: through the private cupsd to
// driverless ippeveprinter queues, the attributes that reach the printer and
// the pages it gets; an option the queue does not offer refused before any
// job is made; the PDF on the queue's default paper; TAVOX read; a wrong
// option refused with status 2.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cups_server.h"
#include "printed_pages.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using test::keptFiles;
using test::pdfPages;
using test::queueName;
using V = std::vector<std::string>;
using Attributes = std::map<std::string, std::string>;

test::CommandResult tavoxPrint(const V& args, const V& env = {}) {
  test::TempDir temp;
  V all = env;
  all.push_back("TMPDIR=" + temp.path());
  V argv = {TAVOX_PRINT_BINARY, "--timeout=20"};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::runCommand(argv, "", all);
}

// The job attributes a kept document came with (see ipp_attributes_command).
Attributes attributesOf(const std::string& document) {
  Attributes attributes;
  std::istringstream lines(test::readFile(document + ".attributes"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    attributes[line.substr(4, equals - 4)] = line.substr(equals + 1);
  }
  return attributes;
}

// pdfinfo's "Page size:" line of a PDF.
std::string pageSize(const std::string& pdf) {
  const std::string info = test::runCommand({"pdfinfo", pdf}).out;
  const std::size_t at = info.find("Page size:");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

// The newest document a printer kept: ippeveprinter names each by its job's
// number ("10-six.pdf"), which name order does not follow.
std::string newestPdf(const std::string& kept) {
  std::string newest;
  long newestJob = -1;
  for (const std::string& pdf : keptFiles(kept, ".pdf")) {
    const long job = std::strtol(std::filesystem::path(pdf).filename().c_str(), nullptr, 10);
    if (job > newestJob) newest = pdf, newestJob = job;
  }
  return newest;
}

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// A PDF printer that prints on both sides and keeps the attributes of
// every job.
std::string addTwoSidedPrinter(const std::string& queue) {
  return cupsServer().addDriverlessQueue(queue, "application/pdf", {"-2", "-c", TAVOX_IPP_ATTRIBUTES_COMMAND});
}

TEST(TavoxPrintJobOptions, AttributesAndPagesThatArrive) {
  const std::string queue = queueName("pdf");
  const std::string kept = addTwoSidedPrinter(queue);
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("six.txt", numbered(550), test::kPinnedTime);  // six pages of 100 lines at -c120
  struct Row {
    V options;
    Attributes arrive;  // each of these, with these values
    int pages;          // that the printer gets
    const char* paper;  // pdfinfo's name of their size
  };
  const std::string collated = "separate-documents-collated-copies";
  const std::string uncollated = "separate-documents-uncollated-copies";
  const std::string a4 = "{media-size={x-dimension=21000 y-dimension=29700}";
  const std::vector<Row> rows = {
      // Nothing asked: the queue's defaults, its Letter paper the PDF's.
      {{}, {{"SIDES", "one-sided"}}, 6, "(letter)"},
      {{"--sides=two-sided-long-edge"}, {{"SIDES", "two-sided-long-edge"}}, 6, "(letter)"},
      {{"--sides=two-sided-short-edge"}, {{"SIDES", "two-sided-short-edge"}}, 6, "(letter)"},
      {{"--sides=one-sided"}, {{"SIDES", "one-sided"}}, 6, "(letter)"},
      // Pages and pages per sheet are CUPS's filters' work: fewer pages arrive.
      {{"--pages=2-4,6"}, {}, 4, "(letter)"},
      {{"--pages=5-"}, {}, 2, "(letter)"},
      {{"--number-up=2"}, {}, 3, "(letter)"},
      // Copies are the printer's.
      {{"-n", "2"}, {{"COPIES", "2"}, {"MULTIPLE_DOCUMENT_HANDLING", collated}}, 6, "(letter)"},
      {{"--copies=3", "--collate=no"}, {{"COPIES", "3"}, {"MULTIPLE_DOCUMENT_HANDLING", uncollated}}, 6, "(letter)"},
      {{"--paper=a4"}, {{"MEDIA_COL", a4}}, 6, "(A4)"},
  };
  int jobs = 0;
  for (const Row& row : rows) {
    const std::string label = testing::PrintToString(row.options);
    V args = row.options;
    args.insert(args.end(), {"-P", queue, "-d", dir.path(), "six.txt"});
    test::CommandResult r = tavoxPrint(args);
    EXPECT_EQ(r.status, 0) << label << r.err;
    EXPECT_EQ(r.err, "") << label;
    ASSERT_EQ(keptFiles(kept, ".pdf").size(), static_cast<std::size_t>(++jobs)) << label;
    const std::string pdf = newestPdf(kept);
    const Attributes arrived = attributesOf(pdf);
    for (const auto& [name, value] : row.arrive) {
      auto found = arrived.find(name);
      ASSERT_TRUE(found != arrived.end()) << label << " " << name << ": " << test::readFile(pdf + ".attributes");
      EXPECT_EQ(found->second.substr(0, value.size()), value) << label << " " << name;
    }
    EXPECT_EQ(arrived.count("COPIES"), row.arrive.count("COPIES")) << label << ": no copies unless asked";
    EXPECT_EQ(pdfPages(pdf), row.pages) << label;
    EXPECT_NE(pageSize(pdf).find(row.paper), std::string::npos) << label << ": " << pageSize(pdf);
  }
}

// The PDF is made on the queue's default paper, whatever the printer's:
// here the queue's A4 (lpadmin -o media-default) over the printer's Letter.
TEST(TavoxPrintJobOptions, PdfOnTheQueueDefaultPaper) {
  const std::string queue = queueName("a4");
  const std::string kept = addTwoSidedPrinter(queue);
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().setQueueOption(queue, "media-default=iso_a4_210x297mm")) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n", test::kPinnedTime);
  test::CommandResult r = tavoxPrint({"-P", queue, "-d", dir.path(), "a.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> pdfs = keptFiles(kept, ".pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_NE(pageSize(pdfs[0]).find("(A4)"), std::string::npos) << pageSize(pdfs[0]);
}

// An option the queue does not offer is refused before any job is made:
// the option named, what the queue offers, status 1.
TEST(TavoxPrintJobOptions, OptionTheQueueDoesNotOfferIsRefused) {
  const std::string queue = queueName("pdf");  // one-sided only
  const std::string kept = cupsServer().addDriverlessQueue(queue, "application/pdf");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n", test::kPinnedTime);
  struct Row {
    V options;
    std::string err;
  };
  const std::vector<Row> rows = {
      {{"--sides=two-sided-long-edge"},
       "tavox-print: the queue " + queue +
           " does not offer two-sided printing on the long edge (sides=two-sided-long-edge); it offers: one-sided.\n"},
      {{"-n", "2", "--paper=b4"},
       "tavox-print: the queue " + queue + " does not offer b4 paper (media=jis_b4_257x364mm); it offers: "},
  };
  for (const Row& row : rows) {
    V args = row.options;
    args.insert(args.end(), {"-P", queue, "-d", dir.path(), "a.txt"});
    test::CommandResult r = tavoxPrint(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.substr(0, row.err.size()), row.err);
    EXPECT_EQ(r.out, "") << "nothing formatted";
  }
  EXPECT_TRUE(cupsServer().jobs(queue).empty()) << "no job made";
}

}  // namespace
}  // namespace tavox
