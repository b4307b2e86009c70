// End to end: zam-convert imports an Apple Contacts vCard, and zamn opens the result and shows its
// records.
#include "tests/e2e/dialer_fixture.h"
#include "tests/pty_harness/remote_link.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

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
            "JM    M\u00fcller, J\u00fcrgen             Office                         0301234567");
}

// As a new user of the package does it: in some folder, a bare PHONE.DIR;
// it goes to the data directory, and the command it names opens it.
TEST(ConvertE2E, ABareNameGoesWhereZamnLooksAndTheLastLineSaysHowToOpenIt) {
  test_support::TempDir root("zaminst");
  namespace fs = std::filesystem;
  fs::create_directories(root.path / "prefix/bin");
  fs::create_directories(root.path / "prefix/share/zam");
  fs::create_directories(root.path / "home/somewhere");
  fs::copy_file(ZAMN_PATH, root.path / "prefix/bin/zamn");
  fs::copy_file(ZAM_CONVERT_PATH, root.path / "prefix/bin/zam-convert");
  ASSERT_TRUE(config::writeConfigFile(root.file("prefix/share/zam/ZAM.CNF"), quietConfig()));

  std::string command = "cd '" + root.file("home/somewhere") + "' && HOME='" +
                        root.file("home") + "' '" + root.file("prefix/bin/zam-convert") + "' '" +
                        ZAM_FIXTURES_DIR + "/apple.vcf' PHONE.DIR 2>'" + root.file("errors") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << root.readFile("errors");
  EXPECT_FALSE(fs::exists(root.path / "home/somewhere/PHONE.DIR"));
  const std::string placed = root.file("home/.local/share/zam/PHONE.DIR");
  EXPECT_EQ(root.readFile("errors"),
            "zam-convert: wrote 4 records to " + placed + "; open it with: zamn PHONE\n");

  ProgramOptions options;
  options.path = root.file("prefix/bin/zamn");
  options.args = {"PHONE"};
  options.workingDirectory = root.file("home/somewhere");
  options.environment = {"HOME=" + root.file("home")};
  options.preload = shellScreen({"$ zamn PHONE"}, 1, 0);
  DialerSession s{startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_EQ(s.textAt(20, 4, 74),
            "JA    Appleseed, John            main                        +1408555-0123");
  auto status = exitDialer(s);
  ASSERT_TRUE(status && status->exited) << s.dump();
}

} // namespace

// An office phone book on a CardDAV server: Radicale on 127.0.0.1 holds the
// cards, vdirsyncer keeps a vdir in step with it, zam-convert goes between
// the vdir and the .DIR in both directions.
namespace {

struct CarddavOffice : ::testing::Test {
  test_support::TempDir work{"zamdav"};
  std::string radicale, vdirsyncer, curl;
  pid_t server = -1;
  int port = 0;

  void SetUp() override {
    radicale = installedProgram("radicale");
    vdirsyncer = installedProgram("vdirsyncer");
    curl = installedProgram("curl");
    for (const auto &[name, path] : {std::pair{"radicale", radicale}, {"vdirsyncer", vdirsyncer},
                                     {"curl", curl}})
      if (path.empty())
        GTEST_SKIP() << name << " is not installed (scripts/install-deps --tests installs it)";
    // The address book made on disk as Radicale keeps one: no request needed.
    std::filesystem::create_directories(work.file("storage/collection-root/office/book"));
    work.writeFile("storage/collection-root/office/book/.Radicale.props",
                   "{\"tag\": \"VADDRESSBOOK\"}");
    port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    work.writeFile("radicale.conf", "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                                        "\n[auth]\ntype = none\n[rights]\ntype = authenticated\n"
                                        "[storage]\nfilesystem_folder = " + work.file("storage") +
                                        "\n[web]\ntype = none\n[logging]\nlevel = warning\n");
    server = spawnLogged({radicale, "--config", work.file("radicale.conf")}, work.file("radicale.log"));
    for (int i = 0; i < 200 && !listeningOnLoopback(port) && !childEnded(server); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(listeningOnLoopback(port)) << work.readFile("radicale.log");
    std::filesystem::create_directories(work.file("contacts"));
    std::filesystem::create_directories(work.file("status"));
    work.writeFile("vdirsyncer.conf",
                   "[general]\nstatus_path = \"" + work.file("status/") + "\"\n\n"
                   "[pair office]\na = \"office_local\"\nb = \"office_server\"\ncollections = null\n"
                   "conflict_resolution = \"a wins\"\n\n"
                   "[storage office_local]\ntype = \"filesystem\"\npath = \"" + work.file("contacts/") +
                   "\"\nfileext = \".vcf\"\n\n"
                   "[storage office_server]\ntype = \"carddav\"\nurl = \"" + url("") + "\"\n");
  }
  void TearDown() override { endChild(server); }

  std::string url(const std::string &file) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/office/book/" + file;
  }
  // A command's exit status, its output kept in the named log.
  int run(const std::string &command, const std::string &log) {
    int raw = std::system((command + " </dev/null >'" + work.file(log) + "' 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  int sync(const std::string &verb) {
    return run("'" + vdirsyncer + "' -c '" + work.file("vdirsyncer.conf") + "' " + verb,
               verb + ".log");
  }
  std::string get(const std::string &file) {
    EXPECT_EQ(run("'" + curl + "' -sf '" + url(file) + "'", "get.txt"), 0) << file;
    return work.readFile("get.txt");
  }
  std::size_t cardsOnTheServer() {
    std::size_t n = 0;
    for (const auto &e : std::filesystem::directory_iterator(work.file("storage/collection-root/office/book")))
      n += e.path().filename().string().front() != '.';
    return n;
  }
};

// Initials 1-6, name 7-33, remark 34-60, the number right-aligned to 74.
std::string officeRecord(std::string initials, std::string name, std::string remark,
                         const std::string &number) {
  initials.resize(6, ' ');
  name.resize(27, ' ');
  remark.resize(27, ' ');
  return initials + name + remark + std::string(14 - number.size(), ' ') + number + "\r\n";
}

std::string officeDirectory(const std::string &kowalskaWork) {
  return officeRecord("AK", "Kowalska, Anna", "mobile", "+48601234567") +
         officeRecord("AK", "Kowalska, Anna", "work", kowalskaWork) +
         officeRecord("BS", "Smith, Bob", "Plumber", "5550100");
}

} // namespace

TEST_F(CarddavOffice, CardsFromTheServerOpenInZamnAndAChangedRecordReachesTheServer) {
  // The server's cards: two that zam-convert wrote once, one another program wrote.
  work.writeFile("SEED.DIR", officeDirectory("+48225550102"));
  ASSERT_EQ(run("'" + std::string(ZAM_CONVERT_PATH) + "' '" + work.file("SEED.DIR") +
                    "' --to vdir '" + work.file("seed") + "'",
                "seed.log"),
            0)
      << work.readFile("seed.log");
  work.writeFile("seed/stranger.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:stranger\r\n"
                                      "FN:Zed Stranger\r\nN:Stranger;Zed;;;\r\n"
                                      "TEL;VALUE=uri;TYPE=cell:tel:+49-171-6666666\r\nEND:VCARD\r\n");
  std::string kowalska;
  for (const auto &e : std::filesystem::directory_iterator(work.file("seed"))) {
    std::string name = e.path().filename().string();
    ASSERT_EQ(run("'" + curl + "' -sf -T '" + e.path().string() +
                      "' -H 'Content-Type: text/vcard' '" + url(name) + "'",
                  "put.log"),
              0)
        << name << work.readFile("put.log");
    if (work.readFile("seed/" + name).find("N:Kowalska;Anna") != std::string::npos)
      kowalska = name;
  }
  ASSERT_FALSE(kowalska.empty());

  ASSERT_EQ(sync("discover"), 0) << work.readFile("discover.log");
  ASSERT_EQ(sync("sync"), 0) << work.readFile("sync.log");

  DialerInstall install;
  writeConfig(install, quietConfig());
  ASSERT_EQ(run("'" + std::string(ZAM_CONVERT_PATH) + "' '" + work.file("contacts") + "' '" +
                    install.file("PHONE.DIR") + "'",
                "import.log"),
            0)
      << work.readFile("import.log");
  {
    auto s = browseDialer(install, {"phone"});
    EXPECT_EQ(s.textAt(20, 4, 74),
              "AK    Kowalska, Anna             mobile                       +48601234567")
        << s.dump();
    EXPECT_EQ(s.textAt(21, 4, 74),
              "AK    Kowalska, Anna             work                         +48225550102");
    EXPECT_EQ(s.textAt(22, 4, 74),
              "BS    Smith, Bob                 Plumber                           5550100");
    EXPECT_EQ(s.textAt(23, 4, 74),
              "ZS    Stranger, Zed                                          +491716666666");
  }

  // Kowalska's work number changed in the directory.
  std::string bytes = install.readFile("PHONE.DIR");
  std::size_t at = bytes.find("+48225550102");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 12, "+48225550199");
  install.writeFile("PHONE.DIR", bytes);
  ASSERT_EQ(run("'" + std::string(ZAM_CONVERT_PATH) + "' '" + install.file("PHONE.DIR") +
                    "' --to vdir '" + work.file("contacts") + "'",
                "export.log"),
            0)
      << work.readFile("export.log");
  EXPECT_NE(work.readFile("export.log").find("0 cards added, 1 changed, 1 as before"),
            std::string::npos)
      << work.readFile("export.log");
  ASSERT_EQ(sync("sync"), 0) << work.readFile("sync.log");

  std::string card = get(kowalska);
  EXPECT_NE(card.find("+48225550199"), std::string::npos) << card;
  EXPECT_EQ(card.find("+48225550102"), std::string::npos) << card;
  // The other program's card is as it was, and nobody came twice.
  EXPECT_NE(get("stranger.vcf").find("tel:+49-171-6666666"), std::string::npos);
  EXPECT_EQ(cardsOnTheServer(), 3u);
}
