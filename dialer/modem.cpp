#include "dialer/modem.h"

// Filled in once the serial driver lands.
void sendModemString(std::string_view) {}
void openModemPort(const Dialer &) {}
void closeModemPort() {}
void initialiseModem(const Dialer &) {}
void resetModem(const Dialer &) {}
