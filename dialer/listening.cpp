/*
 * Turns the bytes the modem sends into an announced caller, and takes that caller down again. The
 * wake source added by startListening drains the port into hearModemBytes, which builds lines,
 * passes their reports to the call tracker and announces the caller it returns. The listener state
 * holds the hooks, the caller and browseWaiting, which decides whether the news goes to the browse
 * window or to the status row. A deadline hook ends the call once its lines stop coming, and
 * stopListening ends both the reading and a call still in progress.
 */
#include "dialer/listening.h"

#include "base/text.h"
#include "console/screen_output.h"
#include "console/waits.h"
#include "dialer/blocked_call.h"
#include "dialer/call_log.h"
#include "dialer/modem_port.h"
#include "dialer/screen.h"
#include "dialer/status_notice.h"
#include "directory/number_match.h"
#include "directory/phone_number.h"
#include "directory/record.h"

namespace dialer {
namespace {

constexpr std::string_view CALL_FROM = "Call from  ";
constexpr std::string_view PRESS_ANY_KEY_TAIL = "  \xFE  Press Any Key";
constexpr std::string_view STATUS_CALL_FROM = "Call from ";

// A name then a number within `room`: the number whole where it fits, the
// name cut first.
std::string nameAndNumber(std::string_view name, std::string_view gap, std::string number,
                          std::size_t room) {
  // A number too long for the room loses its last characters, so the result never exceeds the
  // room.
  if (number.size() > room)
    number.resize(room);
  if (name.empty())
    return number;
  std::size_t nameRoom = room - number.size();
  // With no column left for the name after the gap, the number stands alone. On the status row the
  // room is 34 - 10 = 24: a 10-digit number and the gap of 2 leave 12 characters of name, while a
  // 22-character number leaves none.
  if (nameRoom <= gap.size())
    return number;
  std::string text(name.substr(0, nameRoom - gap.size()));
  text += gap;
  text += number;
  return text;
}

void showOnStatusRow(Dialer &d) {
  std::string text = callerStatusText(*d.listener.caller, d.listener.callerName);
  // Padding to the full 34 columns wipes what a longer name left there.
  text.resize(FILE_NAME_WIDTH, ' ');
  console::printAt(text, STATUS_ROW, FILE_NAME_COL, d.config.headerColor);
  d.listener.onStatusRow = true;
}

// A refused caller is never shown: whatever the call before showed goes.
void takeCallerOff(Dialer &d) {
  CallListener &l = d.listener;
  bool shown = l.caller.has_value();
  l.caller.reset();
  l.callerSlot.reset();
  l.browseNews = false;
  endCallerStatus(d);
  // Waking the key wait lets showCallInBrowse see that the caller is gone and take its bar down.
  if (shown && l.browseWaiting)
    console::endKeyWait();
}

void announce(Dialer &d, const Caller &caller) {
  CallListener &l = d.listener;
  l.caller = caller;
  // The slot of an earlier call must not survive into this one, as the lookup below sets it only
  // on a match.
  l.callerSlot.reset();
  l.callerName = caller.networkName;
  // Only a number that was given can be looked up. The match counts from the first record, so
  // firstRecordSlot is added to get a slot.
  if (caller.status == CallerNumber::Given)
    if (auto index = directory::recordForNumber(d.dir.records, caller.number, d.homeCountry))
      l.callerSlot = firstRecordSlot() + *index;
  if (l.callerSlot)
    l.callerName = directory::recordFields(recordText(d.dir, *l.callerSlot)).name;
  // The refusal comes before the log and the display, so a refused caller reaches neither of the
  // steps below.
  if (refuseIfBlocked(d, caller, l.callerName)) {
    takeCallerOff(d);
    return;
  }
  if (d.config.logCalls != 0)
    appendIncomingCallRecord(d, l.callerName, caller);
  if (l.browseWaiting) {
    // Set before the wait is ended, so the browse loop finds the news when it wakes.
    l.browseNews = true;
    console::endKeyWait();
  } else {
    showOnStatusRow(d);
  }
}

// Runs from the deadline hook and from stopListening. Clearing the timer's id lets the next call's
// first line add a new hook.
void ringsStopped(Dialer &d) {
  CallListener &l = d.listener;
  if (l.ringTimer) {
    console::removeTickHook(*l.ringTimer);
    l.ringTimer.reset();
  }
  endCall(l.call);
  l.caller.reset();
  l.browseNews = false;
  endCallerStatus(d);
  if (l.browseWaiting)
    console::endKeyWait();
}

// The call goes on: the rings count as stopped RINGS_STOPPED_TICKS from now.
void heardFromCall(Dialer &d) {
  CallListener &l = d.listener;
  l.lastHeardTick = console::tickCount();
  // A running hook reads lastHeardTick afresh through its lambda, so storing the new tick is
  // enough to move the deadline.
  if (l.ringTimer)
    return;
  l.ringTimer = console::addDeadlineHook([&d] { return d.listener.lastHeardTick; },
                                         [] { return RINGS_STOPPED_TICKS; },
                                         [&d] { ringsStopped(d); });
}

// The port's receive notice: everything in the driver's ring is read now.
void serveReceiveNotice(Dialer &d) {
  // Cleared before the bytes are taken: a byte that arrives during the loop raises the notice
  // again instead of waiting unnoticed.
  clearReceiveNotice();
  std::string bytes;
  TakenByte taken;
  while ((taken = takeByte()).what == Received::Byte)
    bytes += static_cast<char>(taken.byte);
  // The loop ends on an empty ring as well as on a closed port. Bytes taken before the port went
  // are still heard before listening stops.
  bool lost = taken.what == Received::NotOpen;
  hearModemBytes(d, bytes);
  if (lost) {
    // The device went away: the next dial opens the port again.
    stopListening(d);
    d.listener.portHeld = false;
  }
}

} // namespace

void startListening(Dialer &d) {
  CallListener &l = d.listener;
  if (l.wake)
    return;
  // Without a descriptor no wake source is added, and l.wake stays empty so that a later call can
  // try again.
  int notice = receiveNoticeFd();
  if (notice < 0)
    return;
  // A fresh reader drops any half line left from an earlier stretch of listening.
  l.reader = ModemLineReader{};
  refreshBlocklist(d);
  l.wake = console::addWakeSource(notice, [&d] { serveReceiveNotice(d); });
}

void stopListening(Dialer &d) {
  CallListener &l = d.listener;
  if (l.wake) {
    console::removeWakeSource(*l.wake);
    l.wake.reset();
  }
  if (l.call.ringing || l.ringTimer)
    ringsStopped(d);
  finishRefusal(d);
}

void hearModemBytes(Dialer &d, std::string_view bytes) {
  CallListener &l = d.listener;
  for (char c : bytes) {
    std::optional<ModemLine> line = feedModemByte(l.reader, static_cast<std::uint8_t>(c));
    if (!line)
      continue;
    ModemReport report = readModemLine(*line);
    // The tracker sees each report, but blank and other lines do not put off the end of the rings.
    std::optional<Caller> caller = trackReport(l.call, report);
    if (report.kind != ReportKind::Other && report.kind != ReportKind::Blank)
      heardFromCall(d);
    if (caller)
      announce(d, *caller);
  }
}

void showCallInBrowse(Dialer &d) {
  CallListener &l = d.listener;
  bool shown = false;
  // A new call while the bar shows takes the bar over.
  while (l.browseNews && l.caller && l.call.ringing) {
    // Cleared before the wait, so finding it set afterwards means that a newer caller has come.
    l.browseNews = false;
    shown = true;
    if (l.callerSlot)
      d.dir.windowNext = drawWindow(d, windowFirstFor(*l.callerSlot));
    showMessage(d, callFromMessage(*l.caller, l.callerName));
    std::optional<console::KeyCode> key;
    // A wake without a key goes back to waiting as long as this call rings, its caller stands and
    // no newer one has come. browseWaiting is true only around the wait itself, so a caller
    // announced at another moment goes to the status row.
    do {
      l.browseWaiting = true;
      key = console::readKeyOrWake();
      l.browseWaiting = false;
    } while (!key && l.call.ringing && l.caller && !l.browseNews);
    if (key)
      l.browseNews = false;
  }
  // The bar goes; the window stays where the call put it.
  if (shown)
    d.dir.windowNext = drawWindow(d, d.dir.windowNext - WINDOW_ROWS);
}

void endCallerStatus(Dialer &d) {
  // Does nothing unless a caller stands on the status row, so it can be called at the end of any
  // mode.
  if (!d.listener.onStatusRow)
    return;
  d.listener.onStatusRow = false;
  showStatusName(d);
}

std::string shownCallerNumber(const Caller &caller) {
  switch (caller.status) {
  case CallerNumber::Withheld:
    return "Private Number";
  case CallerNumber::Unavailable:
    return "Number Unavailable";
  case CallerNumber::Given:
    break;
  }
  return printableModemText(caller.number, CALLER_NUMBER_LIMIT);
}

std::string callFromMessage(const Caller &caller, std::string_view name) {
  // The 69 text columns less 11 for the lead and 18 for the tail leave 40. A 10-digit number and
  // the gap of 3 then leave 27 for the name.
  std::size_t room = MESSAGE_TEXT_WIDTH - CALL_FROM.size() - PRESS_ANY_KEY_TAIL.size();
  std::string text(CALL_FROM);
  text += nameAndNumber(name.substr(0, CALLER_NAME_LIMIT), "   ", shownCallerNumber(caller), room);
  text += PRESS_ANY_KEY_TAIL;
  return text;
}

std::string callerStatusText(const Caller &caller, std::string_view name) {
  std::size_t room = FILE_NAME_WIDTH - STATUS_CALL_FROM.size();
  std::string text(STATUS_CALL_FROM);
  text += nameAndNumber(name.substr(0, CALLER_NAME_LIMIT), "  ", shownCallerNumber(caller), room);
  return text;
}

} // namespace dialer
