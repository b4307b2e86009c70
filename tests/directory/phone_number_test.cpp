// The number engine: the same number in every notation of ten numbering
// plans, the dial form for each home, E.164, and the home country itself.
#include "directory/phone_number.h"
#include "directory/number_match.h"
#include "tests/directory/numbers_directory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace directory;

namespace {

HomeCountry home(const char *region) {
  return HomeCountry{region};
}

using test_support::directoryOf;

} // namespace

TEST(SameNumber, OneNumberInEveryNotationOfItsHomeAndNeverAnotherThatSharesItsEnd) {
  struct Case {
    const char *home;
    std::string stored, received;
    bool same;
  } cases[] = {
      // Germany: national with its trunk 0, +, 00; a mobile.
      {"DE", "030 1234567", "+49301234567", true},
      {"DE", "030-1234567", "0049 30 1234567", true},
      {"DE", "0176 12345678", "004917612345678", true},
      {"DE", "(0176) 123/45678", "+49 176 12345678", true},
      {"DE", "030 1234567", "+49401234567", false}, // another city, the same line number
      {"DE", "1234567", "1234567", true},           // local, both sides
      {"DE", "1234567", "+49301234567", false},     // local against a whole number
      // United Kingdom.
      {"GB", "07700 900123", "+447700900123", true},
      {"GB", "020 7946 0958", "00 44 20 7946 0958", true},
      {"GB", "020 7946 0958", "+44 29 7946 0958", false},
      // France.
      {"FR", "01 23 45 67 89", "+33123456789", true},
      {"FR", "01 23 45 67 89", "0033 1 23 45 67 89", true},
      {"FR", "02 23 45 67 89", "+33123456789", false},
      // Italy keeps its leading 0 after the country code.
      {"IT", "06 1234 5678", "+39 06 12345678", true},
      {"IT", "06 1234 5678", "0039 0612345678", true},
      {"IT", "347 123 4567", "+393471234567", true},
      {"IT", "06 1234 5678", "+39 6 12345678", false},
      // The Netherlands.
      {"NL", "020 123 4567", "+31 20 123 4567", true},
      {"NL", "020 123 4567", "0031 20 1234567", true},
      {"NL", "010 123 4567", "+31201234567", false},
      // Australia: 0011 is its international prefix.
      {"AU", "(02) 9876 5432", "+61 2 9876 5432", true},
      {"AU", "(02) 9876 5432", "0011 61 2 9876 5432", true},
      {"AU", "(03) 9876 5432", "+61298765432", false},
      // Japan: 010.
      {"JP", "03-1234-5678", "+81 3 1234 5678", true},
      {"JP", "03-1234-5678", "010 81 3 1234 5678", true},
      {"JP", "06-1234-5678", "+81312345678", false},
      // Switzerland.
      {"CH", "044 668 18 00", "+41 44 668 18 00", true},
      {"CH", "044 668 18 00", "0041 44 668 18 00", true},
      {"CH", "043 668 18 00", "+41446681800", false},
      // The United States: 1 for long distance, 011 abroad.
      {"US", "(212) 555-0147", "+1 212 555 0147", true},
      {"US", "1-212-555-0147", "+12125550147", true},
      {"US", "212-555-0147", "312-555-0147", false},
      {"US", "555-0147", "555 0147", true},
      {"US", "555-0147", "+12125550147", false},
      {"US", "011 44 20 7946 0958", "+442079460958", true},
      // Brazil.
      {"BR", "(11) 91234-5678", "+55 11 91234 5678", true},
      {"BR", "(11) 91234-5678", "+55 21 91234 5678", false},
      // A number of another country, written from the home.
      {"DE", "+44 20 7946 0958", "00442079460958", true},
      {"DE", "+44 20 7946 0958", "+1 20 7946 0958", false},
      // An access code with its pause, and extensions.
      {"US", "9,1-212-555-0147", "+12125550147", true},
      {"US", "2125550147,123", "+12125550147", true},
      {"US", "2125550147,123", "212-555-0147 ext. 123", true},
      {"US", "2125550147,123", "2125550147,456", false},
      // Numbers that do not parse: the same digits, or nothing.
      {"US", "147", "147", true},
      {"US", "147", "2125550147", false},
      {"US", "P", "O", false},
      {"US", "", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.home) + ": " + c.stored + " / " + c.received);
    EXPECT_EQ(sameNumber(c.stored, c.received, home(c.home)), c.same);
    EXPECT_EQ(sameNumber(c.received, c.stored, home(c.home)), c.same);
  }
}

TEST(SameNumber, WithoutAHomeCountryTheDigitRuleAsBefore) {
  struct Case {
    std::string a, b;
  } cases[] = {
      {"030 1234567", "+49301234567"}, // no match: the digit rule has no trunk prefix
      {"+1 212 555-0147", "1-212-555-0147"},
      {"2125550147", "555-0147"},
      {"2125550147", "3125550147"},
      {"0147", "2125550147"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(sameNumber(c.a, c.b, HomeCountry{}), numberMatch(c.a, c.b) > 0) << c.a << " / " << c.b;
}

TEST(SameNumber, TheCallerIsTheFirstRecordWithTheSameNumber) {
  struct Case {
    const char *what;
    const char *home;
    std::vector<std::string> numbers;
    std::string caller;
    std::optional<int> record;
  } cases[] = {
      {"the national record for an E.164 caller",
       "DE",
       {"040 1234567", "030 1234567"},
       "+49301234567",
       1},
      {"not the one that only ends the same", "DE", {"040 1234567", "1234567"}, "+49301234567",
       std::nullopt},
      {"the first of two", "US", {"+1 212 555 0147", "1-212-555-0147"}, "2125550147", 0},
      {"a vanity number", "US", {"555-0100", "1-800-FLOWERS"}, "+18003569377", 1},
      {"a caller that does not parse: the same digits", "US", {"147", "555-0147"}, "147", 0},
      {"the digit rule without a home", "", {"555-0100", "212-555-0147"}, "+12125550147", 1},
      {"no records", "DE", {}, "+49301234567", std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(recordForNumber(directoryOf(c.numbers), c.caller, home(c.home)), c.record);
  }
}

TEST(DialForm, AnInternationalNumberIsDialledAsTheHomeLineDialsIt) {
  struct Case {
    const char *home;
    std::string number, dialled;
  } cases[] = {
      {"DE", "+49 30 1234567", "030-1234567"},
      {"DE", "+49 176 12345678", "0176-12345678"},
      {"DE", "+44 20 7946 0958", "00442079460958"}, // "00-44-20-7946-0958" would not fit
      {"DE", "+1 212 555 0147", "0012125550147"},
      {"GB", "+44 20 7946 0958", "020-7946-0958"},
      {"GB", "+49 30 1234567", "0049301234567"},
      {"FR", "+33 1 23 45 67 89", "01-23-45-67-89"},
      {"IT", "+39 06 1234 5678", "06-1234-5678"},
      {"NL", "+31 20 123 4567", "020-123-4567"},
      {"AU", "+61 2 9876 5432", "02-9876-5432"},
      {"AU", "+44 20 7946 0958", "0011442079460958"},
      {"JP", "+81 3 1234 5678", "03-1234-5678"},
      {"CH", "+41 44 668 18 00", "044-668-18-00"},
      {"US", "+1 212 555 0147", "1-212-555-0147"},
      {"US", "+44 20 7946 0958", "011442079460958"},
      {"BR", "+55 11 91234 5678", "11-91234-5678"},
      // The extension after the pause of a comma.
      {"US", "+1 212 555 0147 x12", "12125550147,12"},
      {"DE", "+49 30 1234567;ext=89", "030-1234567,89"},
      // Written for the line already, not parsed, or no home: as it is.
      {"DE", "030 1234567", "030 1234567"},
      {"DE", "0044 20 7946 0958", "0044 20 7946 0958"},
      {"DE", "+12", "+12"},
      {"", "+49 30 1234567", "+49 30 1234567"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(dialForm(c.number, home(c.home)), c.dialled) << c.home << ": " << c.number;
}

TEST(E164Form, ANumberThatParsesInTheHomeCountry) {
  struct Case {
    const char *home;
    std::string number, e164;
  } cases[] = {
      {"DE", "030 1234567", "+49301234567"},
      {"DE", "9,030-1234567", "+49301234567"},
      {"DE", "0044 20 7946 0958", "+442079460958"},
      {"IT", "06 1234 5678", "+390612345678"},
      {"US", "2125550147,123", "+12125550147"},
      {"US", "147", ""},
      {"US", "\x81" "2125550147", ""}, // CP437 beyond ASCII: not read
      {"", "+49301234567", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(e164Form(c.number, home(c.home)), c.e164) << c.home << ": " << c.number;
}

TEST(HomeCountryOf, ZamCountryThenTheLocalesCallingCodeThenNone) {
  struct Case {
    std::string zamCountry, callingCode, region;
  } cases[] = {
      {"DE", "", "DE"},
      {" gb ", "1", "GB"},
      {"", "49", "DE"},
      {"", "1", "US"}, // the main country of a shared code
      {"", "44", "GB"},
      {"XX", "39", "IT"}, // no such country: the locale's
      {"DEU", "", ""},
      {"", "", ""},
      {"", "999", ""},
      {"", "800", ""}, // a non-geographic code
      {"", "4x", ""},
      {"", "1234", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(homeCountryOf(c.zamCountry, c.callingCode).region, c.region)
        << "[" << c.zamCountry << "] [" << c.callingCode << "]";
  EXPECT_EQ(callingCodeOf(home("CH")), "+41");
  EXPECT_EQ(callingCodeOf(HomeCountry{}), "");
}

TEST(MaybeSameNumber, OnlyNumbersThatSurelyDifferAreToldApartWithoutParsing) {
  struct Case {
    std::string a, b;
    bool maybe;
  } cases[] = {
      {"+49 176 12345678", "0176 12345678", true},
      {"+49 176 12345678", "030 1234567", false}, // other last digits
      {"+1 212 555 0147 x12", "212-555-0147", true},
      {"+1 212 555 0147 x12", "030 1234567", false}, // 4567 is nowhere in it
      {"1-800-FLOWERS", "+18003569377", true},       // letters stand for digits
      {"555-0147 x12", "555-0147 x13", true},        // both marked: read them
  };
  for (const Case &c : cases) {
    EXPECT_EQ(maybeSameNumber(c.a, c.b), c.maybe) << c.a << " / " << c.b;
    EXPECT_EQ(maybeSameNumber(c.b, c.a), c.maybe) << c.b << " / " << c.a;
    // Never false where the numbers are the same.
    if (sameNumber(c.a, c.b, home("US"))) {
      EXPECT_TRUE(c.maybe) << c.a << " / " << c.b;
    }
  }
}
