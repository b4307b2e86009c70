#include "dialer/dialing.h"

#include "base/text.h"
#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/screen_save.h"
#include "dialer/call_log.h"
#include "dialer/modem.h"
#include "dialer/modem_port.h"
#include "dialer/screen.h"
#include "directory/number_match.h"
#include "directory/phone_number.h"
#include "directory/record.h"

#include <cerrno>

namespace dialer {
namespace {

constexpr std::string_view DIAL_TAIL = "   \xFE   Press Spacebar to Disconnect";
constexpr std::string_view NOT_FOUND_TAIL = " Not Found  \xFE  Press Any Key";
constexpr std::string_view PERMISSION_TAIL = ": Permission Denied  \xFE  Press Any Key";
constexpr std::string_view OWN_TERMINAL_TAIL = ": Leads to This Terminal  \xFE  Press Any Key";
constexpr std::string_view NOT_SENT_TAIL = ": Dial Not Sent  \xFE  Press Any Key";

// The driver takes any other number for COM1.
std::string portName(int comPort) {
  return "COM" + std::to_string(comPort >= 1 && comPort <= 4 ? comPort : 1);
}

// The dial goes no further: the message and the beep, until a key.
void refuseDial(Dialer &d, std::string_view message) {
  showMessage(d, message);
  errorBeep(d);
  console::readKey();
  console::restorePanel(d.screenBeforeDial);
}

} // namespace

std::string stripLongDistance(const std::string &number, const std::string &longDistanceCode) {
  if (number.size() <= 8 || console::isBlank(longDistanceCode))
    return number;
  int q = console::findLast(9, number, longDistanceCode);
  if (q <= 0)
    return number;
  // q counts from 1. With the code "1-555-", "1-555-555-0199" matches at 1 and becomes "555-0199";
  // with "9," in front it matches at 3 and becomes "9,555-0199".
  return number.substr(0, static_cast<std::size_t>(q - 1)) + number.substr(number.size() - 8);
}

std::string dialingMessage(const std::string &number) {
  std::string message = "Dialing  ";
  // The head takes 9 characters and the tail 35, so the number gets the width less 44. The
  // arithmetic is unsigned: a narrower bar would wrap to a huge room.
  std::size_t room = MESSAGE_TEXT_WIDTH - message.size() - DIAL_TAIL.size();
  message += number.substr(0, room);
  message += DIAL_TAIL;
  return message;
}

std::string portFailureMessage(int comPort, int error) {
  std::string message = portName(comPort);
  message += error == EACCES || error == EPERM          ? PERMISSION_TAIL
             : error == platform::OWN_TERMINAL_ERROR ? OWN_TERMINAL_TAIL
                                                     : NOT_FOUND_TAIL;
  return message;
}

std::string dialNotSentMessage(int comPort) {
  return portName(comPort) + std::string(NOT_SENT_TAIL);
}

namespace {

// The dial itself, for the number of `entry` (the log's name and remark).
void dialNumberOf(Dialer &d, std::string_view entry, std::string number, KeyCode dialKey) {
  if (d.config.comPort <= 0) {
    errorBeep(d);
    return;
  }
  console::savePanel(d.screenBeforeDial);
  setMode(d, "Dial");
  clearPromptArea(d);
  console::paintAttr(KEY_LINE_ROW, FIRST_COL, KEY_LINE_ROW, LAST_COL, d.config.generalColor);

  if (number.empty()) {
    refuseDial(d, NO_NUMBER_MESSAGE);
    return;
  }
  // "+CC..." as the home line dials it, before the codes are applied.
  number = directory::dialForm(number, d.homeCountry);
  number = stripLongDistance(number, d.config.longDistanceCode);
  // Only a call that can reach the line is announced and logged.
  PortOpening port = openModemPort(d);
  if (!port.open) {
    refuseDial(d, portFailureMessage(d.config.comPort, port.error));
    return;
  }
  std::string logged = number; // without the access code
  if (!console::isBlank(d.config.accessCode) && dialKey != key::CTRL_ENTER)
    number = console::trimBoth(d.config.accessCode) + number;

  showMessage(d, dialingMessage(number));
  prepareModemIfNew(d);
  sendModemString(d.config.dialCommand + number + "\r");
  // A dial the line did not take is no call: not shown as one, not logged.
  bool sent = queuedCommandWentOut();
  // Keys typed before the number is out are not an answer to the call: an
  // early Space must not hang up.
  console::discardTypedKeys();
  if (!sent) {
    closeModemPort(d);
    refuseDial(d, dialNotSentMessage(d.config.comPort));
    return;
  }
  if (d.config.logCalls != 0)
    appendCallRecordFor(d, entry, logged);
  for (KeyCode k = console::readKey(); k != key::SPACE && k != key::HANGUP;
       k = console::readKey()) {
  }
  sendModemString(HANGUP_COMMAND);
  closeModemPort(d);
  console::restorePanel(d.screenBeforeDial);
}

} // namespace

void dialCurrentEntry(Dialer &d, KeyCode dialKey) {
  // A view into the slot, not a copy: the buffer must not change while the call lasts.
  std::string_view entry = recordText(d.dir, d.dir.currentSlot);
  dialNumberOf(d, entry, directory::entryNumber(entry), dialKey);
}

std::optional<int> slotWithSameDigits(const DirectoryBuffer &dir, std::string_view number) {
  std::string wanted = directory::numberDigits(number);
  // Without this, a number with no digits would match the first record that has none either.
  if (wanted.empty())
    return std::nullopt;
  for (int slot = firstRecordSlot(); slot <= lastRecordSlot(endSlotOf(dir)); ++slot)
    if (directory::numberDigits(directory::entryNumber(recordText(dir, slot))) == wanted)
      return slot;
  return std::nullopt;
}

std::optional<int> slotWithSameNumber(const DirectoryBuffer &dir, std::string_view number,
                                      const directory::HomeCountry &home) {
  if (home.region.empty())
    return slotWithSameDigits(dir, number);
  if (auto index = directory::recordForNumber(dir.records, number, home))
    return firstRecordSlot() + *index;
  return std::nullopt;
}

void dialGivenNumber(Dialer &d, const std::string &number) {
  std::string entry(directory::ENTRY_LENGTH, ' ');
  if (auto slot = slotWithSameNumber(d.dir, number, d.homeCountry)) {
    d.dir.windowNext = drawWindow(d, windowFirstFor(*slot));
    entry = recordText(d.dir, *slot);
  }
  dialNumberOf(d, entry, number, key::ENTER);
}

void dialLoggedNumber(Dialer &d, const std::string &number, KeyCode dialKey) {
  std::string entry(directory::ENTRY_LENGTH, ' ');
  if (auto slot = slotWithSameDigits(d.dir, number))
    entry = recordText(d.dir, *slot);
  dialNumberOf(d, entry, number, dialKey);
}

} // namespace dialer
