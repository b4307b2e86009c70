// End to end: zam-convert imports an Apple Contacts vCard, and zamn opens the result and shows its
// records.
#include "tests/e2e/dialer_fixture.h"

#include <cstdlib>

using namespace e2e;

namespace {

TEST(ConvertE2E, AnImportedVcardOpensInZamnWithItsRecordsInNameOrder) {
  DialerInstall install;
  writeConfig(install, quietConfig());
  std::string command = std::string("'") + ZAM_CONVERT_PATH + "' '" + ZAM_FIXTURES_DIR +
                        "/apple.vcf' '" + install.file("PHONE.DIR") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  auto s = browseDialer(install, {"phone"});
  EXPECT_NE(s.text(15).find("phone.dir"), std::string::npos) << s.dump();
  // Record column k shows at screen column k + 3; the first record on the bar.
  EXPECT_EQ(s.textAt(20, 4, 74),
            "JA    Appleseed, John            main                        +1408555-0123");
  EXPECT_EQ(s.textAt(21, 4, 74),
            "JA    Appleseed, John            mobile                       +14085550199");
  EXPECT_EQ(s.textAt(22, 4, 74),
            "JA    Appleseed, John            work                       1-800-MY-APPLE");
  EXPECT_EQ(s.textAt(23, 4, 74),
            "JM    M\u00fcller, J\u00fcrgen                                            0301234567");
}

} // namespace
