#include "configurator/startup.h"
#include "console/file_helpers.h"

// zamc takes no arguments; like the DOS program it pays no heed to any.
int main() {
  return configurator::runConfigurator(console::programDir());
}
