/*
 * Builds the process's one HostContext on the first hostContext() call.
 */
#include "platform/host_context.h"

namespace platform {

HostContext &hostContext() {
  static HostContext context;
  return context;
}

} // namespace platform
