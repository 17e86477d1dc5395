// The spooler a print job sends its document to: CUPS stands behind it
// (spool/cups_spooler.h); tests use fakes.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace tavox {

// How the job's bytes are typed for the spooler.
enum class DocumentFormat {
  raw,         // as they are, past every filter (a raw queue, a PostScript printer with the fonts)
  renderedPdf, // the PostScript written is rendered to PDF and sent as application/pdf:
               // the spooler's filters drive the printer, with or without Japanese fonts
  postscript,  // application/postscript: the spooler converts it itself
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
};

// A print job interface in the shape of a raw spooler: a printer opened by
// its device string, a document started with a name and an output target,
// bytes, end. libcups stands behind it (spool/cups_spooler.h); tests use
// fakes. The calls after closePrinter have defaults that fit a spooler that
// takes every document as it is and never fails after the start.
class Spooler {
 public:
  virtual ~Spooler() = default;
  // Opens the printer. False with lastError() set.
  virtual bool openPrinter(const std::string& device) = 0;
  // Starts the document (creates the job) with its name and the port.
  // False with lastError() set; a failed start leaves no job behind.
  virtual bool startDocument(const std::string& documentName, const std::string& port) = 0;
  // One call per DocumentDestination write.
  virtual void write(const char* data, std::size_t size) = 0;
  // Ends the document; then outcome() says what became of it.
  virtual void endDocument() = 0;
  virtual void closePrinter() = 0;
  virtual long lastError() const = 0;
  virtual std::string errorText(long code) const = 0;

  // Whether the open printer takes the document as it is: a queue without a
  // driver, whose bytes reach the printer unfiltered.
  virtual bool takesRawDocuments() const { return true; }
  // How the document's bytes are typed; after openPrinter, before startDocument.
  virtual void setDocumentFormat(DocumentFormat) {}
  // A flag that, once set, makes the spooler give up what it waits for and
  // the job be cancelled at its end. Null: none.
  virtual void watchCancel(const std::atomic<bool>*) {}
  // Whether writes still reach the spooler (false once one failed).
  virtual bool writing() const { return true; }
  virtual SpoolerOutcome outcome() const { return {}; }
};

}  // namespace tavox
