#include "platform/locale/telephone_locale.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace platform {
namespace {

// LC_TELEPHONE as LC_ALL, LC_TELEPHONE and LANG set it; a locale that is not
// installed gives nothing.
std::string localeCallingCode() {
  locale_t telephone = ::newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(nullptr));
  if (telephone == static_cast<locale_t>(nullptr))
    return {};
  const char *code = ::nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, telephone);
  std::string result = code != nullptr ? code : "";
  ::freelocale(telephone);
  return result;
}

} // namespace

TelephoneLocale telephoneLocale() {
  const char *country = std::getenv("ZAM_COUNTRY");
  return TelephoneLocale{country != nullptr ? country : "", localeCallingCode()};
}

} // namespace platform
