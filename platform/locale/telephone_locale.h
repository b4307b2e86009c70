#pragma once
#include <string>

// What the host says of the user's telephone: ZAM_COUNTRY, and the country
// calling code of the locale's LC_TELEPHONE category (int_prefix: "49"),
// each empty where it says nothing. The global locale is left as it is.
namespace platform {

struct TelephoneLocale {
  std::string zamCountry;
  std::string callingCode;
};

TelephoneLocale telephoneLocale();

} // namespace platform
