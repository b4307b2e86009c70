/*
 * Refuses blocked callers by matching each against the block list and driving the modem off hook,
 * then on hook some ticks later. The state is shared in d.blocking, where refreshBlocklist keeps
 * the file's text and the entries read from it in step. Refusing, blocking and unblocking each
 * start with that refresh, so a file edited on disk counts from the next call. The delayed hang-up
 * belongs to a tick hook, and a set hangUpTimer means one is still owed.
 */
#include "dialer/blocked_call.h"

#include "base/file_helpers.h"
#include "console/waits.h"
#include "dialer/call_log.h"
#include "dialer/listening.h"
#include "dialer/modem.h"
#include "dialer/modem_port.h"
#include "dialer/status_notice.h"

#include <span>

namespace dialer {
namespace {

// The command is queued whole: the driver sends it at the line's speed, and
// the answer must come before the next ring.
void queueCommand(std::string_view command) {
  for (char c : command)
    putByte(static_cast<std::uint8_t>(c));
}

// Runs from the tick hook or early from finishRefusal. Clearing the id keeps a later finishRefusal
// from sending the command a second time.
void hangUpNow(Dialer &d) {
  Blocking &b = d.blocking;
  if (b.hangUpTimer)
    console::removeTickHook(*b.hangUpTimer);
  b.hangUpTimer.reset();
  queueCommand(HANGUP_COMMAND);
}

// Off hook now, on hook BLOCKED_HANG_UP_TICKS later (in whatever wait runs
// then).
void answerAndHangUp(Dialer &d) {
  Blocking &b = d.blocking;
  queueCommand(ANSWER_COMMAND);
  b.answeredTick = console::tickCount();
  // With a hang-up already pending, the new answeredTick is enough: the hook reads it through its
  // lambda, so the deadline moves and no second hook is added.
  if (b.hangUpTimer)
    return;
  b.hangUpTimer = console::addDeadlineHook([&d] { return d.blocking.answeredTick; },
                                           [] { return BLOCKED_HANG_UP_TICKS; },
                                           [&d] { hangUpNow(d); });
}

bool writeBlocklist(Dialer &d, const std::string &text) {
  std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t *>(text.data()),
                                      text.size()};
  if (!console::writeFileAtomic(blocklistPath(d), bytes))
    return false;
  // Reads the file back, so that the entries and their line numbers belong to the new text.
  refreshBlocklist(d);
  return true;
}

} // namespace

std::string blocklistPath(const Dialer &d) {
  return d.programDir + std::string(BLOCKLIST_FILE_NAME);
}

void refreshBlocklist(Dialer &d) {
  Blocking &b = d.blocking;
  std::string text;
  if (auto bytes = console::readFile(blocklistPath(d), BLOCKLIST_MAX_BYTES))
    text.assign(bytes->begin(), bytes->end());
  // fileText has no value before the first read, so even an empty file gets past this test once.
  // Later, unchanged text stops here and the notice is not repeated.
  if (b.fileText && *b.fileText == text)
    return;
  b.fileText = text;
  b.list = readBlocklist(text);
  std::string notice = unreadLinesNotice(b.list);
  if (!notice.empty())
    showStatusNotice(d, notice);
}

bool refuseIfBlocked(Dialer &d, const Caller &caller, std::string_view name) {
  refreshBlocklist(d);
  if (blockingEntry(d.blocking.list, caller, d.homeCountry) == nullptr)
    return false;
  answerAndHangUp(d);
  if (d.config.logCalls != 0)
    appendIncomingCallRecord(d, name, caller, CallKind::Blocked);
  showStatusNotice(d, blockedNotice(caller));
  return true;
}

void finishRefusal(Dialer &d) {
  if (d.blocking.hangUpTimer)
    hangUpNow(d);
}

std::string blockedNotice(const Caller &caller) {
  return "Blocked " + shownCallerNumber(caller);
}

bool blockCaller(Dialer &d, const Caller &caller) {
  refreshBlocklist(d);
  return writeBlocklist(d, withEntryAdded(d.blocking.fileText.value_or(""), entryFor(caller)));
}

bool unblockCaller(Dialer &d, const Caller &caller) {
  // The line numbers handed to withLinesRemoved come from the list, so list and fileText must stem
  // from the same read.
  refreshBlocklist(d);
  return writeBlocklist(d, withLinesRemoved(d.blocking.fileText.value_or(""),
                                            ownEntryLines(d.blocking.list, caller, d.homeCountry)));
}

} // namespace dialer
