// The spooler a print job hands its document to: it carries bytes of a
// given format to a queue, and says what became of them. The job decides
// the document's form (spool/ renders nothing); CUPS stands behind it
// (spool/cups_spooler.h); tests use fakes.
//
// How each call maps onto a spooler:
//
//   queueKind  CUPS: cupsGetNamedDest, printer-make-and-model "Local Raw
//              Printer" is a raw queue; for any other, cupsCopyDestInfo and
//              cupsGetDestMediaDefault give its default paper.  winspool:
//              OpenPrinterW, ClosePrinter; every queue is raw, since the
//              job is spooled with datatype "RAW", past the driver, to the
//              port.
//   open       CUPS: cupsGetNamedDest + cupsCopyDestInfo (the printer
//              stage), each job attribute checked with
//              cupsCheckDestSupported, then cupsCreateDestJob with the
//              title and the attributes (the document stage).  winspool:
//              OpenPrinterW (printer); the driver asked whether it takes
//              PostScript (ExtEscape QUERYESCSUPPORT for
//              POSTSCRIPT_PASSTHROUGH on the printer's device context):
//              refused when not, before any byte; StartDocPrinterW with
//              datatype "RAW" (document).
//   write      CUPS: cupsStartDestDocument with the first bytes (CUPS
//              takes no empty document), then cupsWriteRequestData.
//              winspool: into a private temporary file (a document that
//              has had bytes cannot be withdrawn under Wine).
//   finish     CUPS: cupsFinishDestDocument, then the job followed; a job
//              without bytes is cancelled.  winspool: the kept bytes by
//              WritePrinter, then EndDocPrinter (the job is the spooler's
//              only when it succeeds: a queue that refuses jobs fails
//              there), ClosePrinter; a job without bytes is cancelled.
//   cancel     CUPS: Cancel-Job.  winspool: SetJobW(JOB_CONTROL_DELETE),
//              EndDocPrinter, ClosePrinter.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavox {

// How the bytes handed to the spooler are typed.
enum class DocumentFormat {
  raw,         // as they are, past every filter (a raw queue, a PostScript printer with the fonts)
  pdf,         // application/pdf: the spooler's filters drive the printer
  postscript,  // application/postscript: the spooler converts it itself
};

// What a queue does with the bytes it gets.
enum class QueueKind {
  raw,       // no driver: the bytes reach the printer unfiltered
  filtered,  // a driver (or a driverless printer) converts what it gets
};

// What became of a job once its document was ended.
struct SpoolerOutcome {
  enum class Kind {
    delivered,  // the spooler took the document and the job completed with it
    queued,     // the spooler took the document, the job had not printed yet when it was
                // last looked at (or it was not followed): `words` says where it is
    empty,      // no byte was written: the job was cancelled
    failed,     // refused, lost, not answering: `words` says what happened
    cancelled,  // cancelled on the user's request
  };
  Kind kind = Kind::delivered;
  std::string words;  // the failure in words, or where a queued job is
  int jobId = 0;      // the spooler's number of a delivered or queued job; 0: none given
};

// One IPP job attribute, as IPP and CUPS name it and its value: "sides"
// "two-sided-long-edge", "page-ranges" "1-4,7-7".
struct JobAttribute {
  std::string name;
  std::string value;
  bool operator==(const JobAttribute&) const = default;
};

// A failure to reach the printer or to create the job: the spooler's code
// and its words for it, and what it was about, for a front end that words
// it in the user's terms.
struct SpoolFailure {
  enum class Stage {
    printer,   // the printer could not be opened
    document,  // the printer is there, the job could not be made
    refused,   // the printer is there and cannot print the document: `words` say why
  };
  enum class Reason {
    other,             // see `words`
    serverUnreachable, // nothing answers at the server's address
    serverSilent,      // the server took the connection and did not answer
    noSuchQueue,       // the server knows no queue of that name (or has no default)
    notAccepting,      // the queue refuses new jobs
    notOffered,        // the queue does not offer `unoffered`; `offered` is what it does
  };
  Stage stage = Stage::printer;
  long code = 0;
  std::string words;
  Reason reason = Reason::other;
  std::string server = {};     // the server as messages name it ("HOST:PORT"), when known
  JobAttribute unoffered = {};  // notOffered: the attribute
  std::string offered = {};    // notOffered: the values the queue offers, as IPP writes them; empty: none
};

// What the job asks of the spooler when it opens it.
struct SpoolRequest {
  std::string title;  // the job's name
  DocumentFormat format = DocumentFormat::raw;
  // The job's attributes (copies, sides, paper, ...), each checked against
  // what the queue offers before the job is made: one it does not offer
  // refuses the job (Reason::notOffered), nothing is created.
  std::vector<JobAttribute> attributes;
  // Once set, the spooler gives up what it waits for; the job is then
  // cancelled by its owner. Null: none.
  const std::atomic<bool>* cancel = nullptr;
};

// One job on the spooler, made by Spooler::open. A job that goes without
// finish() is cancelled: it is not printed in part.
class SpoolJob {
 public:
  virtual ~SpoolJob() = default;
  // Hands bytes on; false once bytes were lost (the rest are dropped).
  virtual bool write(const char* data, std::size_t size) = 0;
  // Ends the document and says what became of the job.
  virtual SpoolerOutcome finish() = 0;
  // Gives the job up on the spooler; nothing of it is printed.
  virtual void cancel() = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;
  // What the queue does with its bytes, asked before the job chooses its
  // document's form; a failure is at the printer stage.
  struct KindAnswer {
    std::optional<QueueKind> kind;  // none: see failure
    SpoolFailure failure;
    // A filtered queue's default paper as a PWG media name
    // ("na_letter_8.5x11in"), for a document made to fit it; empty when
    // the spooler does not say.
    std::string defaultMedia = {};
  };
  virtual KindAnswer queueKind(const std::string& destination, const std::atomic<bool>* cancel) = 0;

  struct Opened {
    std::unique_ptr<SpoolJob> job;  // null: see failure
    SpoolFailure failure;
  };
  virtual Opened open(const std::string& destination, const SpoolRequest& request) = 0;
};

}  // namespace tavox
