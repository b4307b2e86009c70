/*
 * Passes the host's telephone facts to the rule that picks a region, and words the result for
 * display.
 */
#include "directory/home_country.h"

#include "platform/locale/telephone_locale.h"

namespace directory {

HomeCountry homeCountry() {
  platform::TelephoneLocale facts = platform::telephoneLocale();
  return homeCountryOf(facts.zamCountry, facts.callingCode);
}

std::string homeCountryText(const HomeCountry &home) {
  if (home.region.empty())
    return "none";
  return home.region + " (" + callingCodeOf(home) + ")";
}

} // namespace directory
