/*
 * Hands the arguments after the program name to the dialer and returns its result.
 */
#include "dialer/startup.h"

int main(int argc, char **argv) {
  return dialer::runDialer(std::vector<std::string>(argv + 1, argv + argc));
}
