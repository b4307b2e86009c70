#include "dialer/search.h"

#include "dialer/screen.h"

namespace dialer {

void toggleCaseSensitivity(Dialer &d) {
  d.config.caseSensitive = d.config.caseSensitive != 0 ? 0 : -1;
  showFlags(d);
}

} // namespace dialer
