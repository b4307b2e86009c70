#pragma once
#include "directory/phone_number.h"

// The home country of this run, as the host tells it: ZAM_COUNTRY when it
// names a country, else the locale's telephone facts (LC_TELEPHONE), else
// none (homeCountryOf in phone_number.h holds the rule).
namespace directory {

HomeCountry homeCountry();

// How a program names it: "DE (+49)", or "none".
std::string homeCountryText(const HomeCountry &home);

} // namespace directory
