/*
 * Shows a short notice in the file name's place on the status row and puts the name back when its
 * ticks have run out. A set timer means a notice is up, and showStatusName chooses by it.
 */
#include "dialer/status_notice.h"

#include "console/screen_output.h"
#include "dialer/screen.h"

namespace dialer {
namespace {

void noticeOver(Dialer &d) {
  StatusNotice &n = d.notice;
  if (n.timer)
    console::removeTickHook(*n.timer);
  n.timer.reset();
  n.text.clear();
  n.nameOwed = true;
  // While the listener has the status row nothing is painted; nameOwed makes settleStatusName do
  // it later.
  if (!d.listener.onStatusRow)
    showFileName(d);
}

} // namespace

void showStatusNotice(Dialer &d, std::string_view text, std::uint32_t ticks) {
  StatusNotice &n = d.notice;
  n.text = std::string(text.substr(0, FILE_NAME_WIDTH));
  n.shownTick = console::tickCount();
  n.ticks = ticks;
  n.nameOwed = false;
  // A second notice reuses the running hook, which reads the new start and length through these
  // functions.
  if (!n.timer)
    n.timer = console::addDeadlineHook([&d] { return d.notice.shownTick; },
                                       [&d] { return d.notice.ticks; },
                                       [&d] { noticeOver(d); });
  showStatusName(d);
}

void showStatusName(Dialer &d) {
  if (!d.notice.timer) {
    showFileName(d);
    return;
  }
  std::string text = d.notice.text;
  text.resize(FILE_NAME_WIDTH, ' ');
  console::printAt(text, STATUS_ROW, FILE_NAME_COL, d.config.headerColor);
}

void settleStatusName(Dialer &d) {
  if (d.listener.onStatusRow)
    return;
  if (d.notice.timer || d.notice.nameOwed)
    showStatusName(d);
  d.notice.nameOwed = false;
}

} // namespace dialer
