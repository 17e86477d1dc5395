/*
 * Turns a failed attempt to open a printer or a job into the texts a front end shows.
 * openFailureTexts picks by voice: the spooler's call and code followed by its text, or a single
 * sentence chosen by the reason of the failure. The sentence for an unreachable server comes from
 * unreachableServerAdvice, which asks isLocalServer whether to advise starting CUPS here. No state
 * is kept between calls.
 */
#include "frontend/failure_words.h"

#include <cstdio>

#include "frontend/job_options.h"

namespace tavox {

namespace {

// The spooler's call that failed and its code, then its text, each at most
// 127 characters, as the Windows spooler's front end words them.
std::vector<std::string> spoolerCallTexts(const SpoolFailure& failure, const std::string& queue,
                                          const std::string& port) {
  const bool atPrinter = failure.stage == SpoolFailure::Stage::printer;
  // Room for 127 characters and the NUL: snprintf cuts a longer text there, so a very long queue
  // name or port can push the code off the end.
  char text[128];
  std::snprintf(text, sizeof text, atPrinter ? "OpenPrinter for '%s' failed: %ld" : "StartDocPrinter on '%s' failed: %ld",
                (atPrinter ? queue : port).c_str(), failure.code);
  std::string system = failure.words;
  if (system.size() > 127) system.resize(127);
  return {text, system};
}

// Begins with a blank so that it can follow a word directly, and is empty when the failure names
// no server.
std::string onServer(const SpoolFailure& failure) {
  return failure.server.empty() ? "" : " on the print server at " + failure.server;
}

std::string sentence(const SpoolFailure& failure, const std::string& queue) {
  using Reason = SpoolFailure::Reason;
  switch (failure.reason) {
    case Reason::serverUnreachable: return unreachableServerAdvice(failure.server);
    case Reason::serverSilent:
      return "The print server at " + failure.server + " is not answering.";
    case Reason::noSuchQueue:
      if (queue.empty()) return "No queue is named, and there is no default queue" + onServer(failure) + ".";
      return "There is no queue " + queue + onServer(failure) + ".";
    case Reason::notAccepting: return "The queue " + queue + " is not accepting jobs.";
    case Reason::notOffered: return notOfferedWords(queue, failure.refused, failure.offered);
    case Reason::other: break;
  }
  // Reason::other leads here: the stage tells which step failed, and the spooler's own words give
  // the cause.
  const std::string what = failure.stage == SpoolFailure::Stage::printer ? "The queue " + queue + " could not be opened"
                                                                         : "No job could be made on the queue " + queue;
  return what + ": " + failure.words;
}

}  // namespace

std::vector<std::string> openFailureTexts(const SpoolFailure& failure, FailureVoice voice, const std::string& queue,
                                          const std::string& port) {
  if (voice == FailureVoice::spoolerCalls) return spoolerCallTexts(failure, queue, port);
  return {sentence(failure, queue)};
}

bool isLocalServer(const std::string& label) {
  if (!label.empty() && label[0] == '/') return true;
  // Cuts the port at the last colon, so "[::1]:631" gives "[::1]"; without a colon rfind gives
  // npos and the label stays whole.
  const std::string host = label.substr(0, label.rfind(':'));
  // The last test is for a prefix: "localhost.localdomain" passes, "localhosts" does not.
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1" ||
         host.rfind("localhost.", 0) == 0;
}

std::string unreachableServerAdvice(const std::string& label) {
  if (isLocalServer(label))
    return "The print server at " + label +
           " cannot be reached: CUPS is not running on this machine. Start it (as root: service cups start), "
           "or name the print server to use in CUPS_SERVER.";
  return "The print server at " + label +
         " cannot be reached. Check that CUPS is running there and that this machine can reach it, or name "
         "another print server in CUPS_SERVER.";
}

}  // namespace tavox
