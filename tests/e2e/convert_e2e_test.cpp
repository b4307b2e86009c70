// End to end: zam-convert imports an Apple Contacts vCard, and zamn opens the result and shows its
// records.
#include "tests/e2e/dialer_fixture.h"
#include "tests/pty_harness/remote_link.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

using namespace e2e;

namespace {

// The converter writes PHONE.DIR straight into the installed dialer's directory, so the dialer can
// open it without any settings being changed. The paths go through the shell in single quotes, so
// a path may hold blanks but not a single quote.
TEST(ConvertE2E, AnImportedVcardOpensInZamnWithItsRecordsInNameOrder) {
  DialerInstall install;
  writeConfig(install, quietConfig());
  std::string command = std::string("'") + ZAM_CONVERT_PATH + "' '" + ZAM_FIXTURES_DIR +
                        "/apple.vcf' '" + install.file("PHONE.DIR") + "'";
  // std::system gives the raw wait status. It is 0 only when the command exited normally with code
  // 0, so a converter killed by a signal fails here too.
  ASSERT_EQ(std::system(command.c_str()), 0);

  // The argument is in lower case and has no extension while the file is PHONE.DIR. The top row is
  // then expected to show phone.dir.
  auto s = browseDialer(install, {"phone"});
  EXPECT_NE(s.text(15).find("phone.dir"), std::string::npos) << s.dump();
  // Record column k shows at screen column k + 3; the first record on the bar.
  EXPECT_EQ(s.textAt(20, 4, 74),
            "JA    Appleseed, John            main                        +1408555-0123");
  EXPECT_EQ(s.textAt(21, 4, 74),
            "JA    Appleseed, John            mobile                       +14085550199");
  // This number has 14 characters and fills its field exactly. A record is 6 + 27 + 27 + 14 = 74
  // columns.
  EXPECT_EQ(s.textAt(22, 4, 74),
            "JA    Appleseed, John            work                       1-800-MY-APPLE");
  // The width counts screen cells, not bytes: each u with umlaut is two bytes in UTF-8 but one
  // column, so the name still pads to 27.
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
  // Only the working directory is made under home. The data directory .local/share/zam is left out
  // on purpose of the layout, so the converter has to create it.
  fs::create_directories(root.path / "home/somewhere");
  fs::copy_file(ZAMN_PATH, root.path / "prefix/bin/zamn");
  fs::copy_file(ZAM_CONVERT_PATH, root.path / "prefix/bin/zam-convert");
  // The settings lie under the same prefix as bin, not in home, where the directory file will be.
  // The dialer below thus needs both places.
  ASSERT_TRUE(config::writeConfigFile(root.file("prefix/share/zam/ZAM.CNF"), quietConfig()));

  // HOME is set for the converter alone, and && keeps it from running when the cd fails. Only
  // standard error is caught, because the message compared below is expected there.
  std::string command = "cd '" + root.file("home/somewhere") + "' && HOME='" +
                        root.file("home") + "' '" + root.file("prefix/bin/zam-convert") + "' '" +
                        ZAM_FIXTURES_DIR + "/apple.vcf' PHONE.DIR 2>'" + root.file("errors") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << root.readFile("errors");
  EXPECT_FALSE(fs::exists(root.path / "home/somewhere/PHONE.DIR"));
  const std::string placed = root.file("home/.local/share/zam/PHONE.DIR");
  // The whole of standard error is compared, so one further line would fail the test. The four
  // records are those the test above shows from the same card file.
  EXPECT_EQ(root.readFile("errors"),
            "zam-convert: wrote 4 records to " + placed + "; open it with: zamn PHONE\n");

  ProgramOptions options;
  options.path = root.file("prefix/bin/zamn");
  options.args = {"PHONE"};
  // This directory holds no PHONE.DIR, as checked above, so the dialer can open the file only by
  // looking in the data directory under the same HOME.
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

// An office phone book on a CardDAV server: Radicale or xandikos on
// 127.0.0.1 holds the cards, vdirsyncer keeps a vdir in step with it,
// zam-convert goes between the vdir and the .DIR in both directions, as
// zam-convert(1) shows the loop.
namespace {

// A CardDAV server the test starts: how, and where its address book is.
struct Server {
  const char *program;
  const char *book; // the address book's path on it
};

// GoogleTest prints a test's parameter with this operator; without it a failure would show the raw
// bytes of the two pointers.
std::ostream &operator<<(std::ostream &out, const Server &s) {
  return out << s.program;
}

// Runs one server for each test, with its storage, logs and settings in a temporary directory of
// its own. SetUp leaves an empty address book on the server, an empty contacts directory and a
// vdirsyncer.conf that pairs the two; the helpers rely on all of these. Each helper keeps its
// command's output in a log that a failed check can print.
struct CarddavOffice : ::testing::TestWithParam<Server> {
  test_support::TempDir work{"zamdav"};
  std::string server, vdirsyncer, curl;
  pid_t serverPid = -1;
  int port = 0;

  void SetUp() override {
    server = installedProgram(GetParam().program);
    vdirsyncer = installedProgram("vdirsyncer");
    curl = installedProgram("curl");
    // The first entry is written as a std::pair because it fixes the element type that the bare
    // braces after it take. GTEST_SKIP returns from SetUp at the first program with an empty path,
    // and the test body is then not run.
    for (const auto &[name, path] : {std::pair{GetParam().program, server},
                                     {"vdirsyncer", vdirsyncer}, {"curl", curl}})
      if (path.empty())
        GTEST_SKIP() << name << " is not installed (scripts/install-deps --tests installs it)";
    port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    std::filesystem::create_directories(work.file("storage"));
    if (std::string(GetParam().program) == "radicale") {
      // Authentication of type none accepts any name and password, but owner_only still limits a
      // user to the tree under his own name. The user office that curl and vdirsyncer send must
      // therefore match the start of /office/book/.
      work.writeFile("radicale.conf", "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                                          "\n[auth]\ntype = none\n[rights]\ntype = owner_only\n"
                                          "[storage]\nfilesystem_folder = " + work.file("storage") +
                                          "\n[web]\ntype = none\n[logging]\nlevel = warning\n");
      serverPid = spawnLogged({server, "--config", work.file("radicale.conf")}, work.file("server.log"));
    } else {
      // The storage directory starts empty; with --autocreate xandikos makes the directories it
      // needs there.
      serverPid = spawnLogged({server, "-d", work.file("storage"), "--autocreate", "-l", "127.0.0.1",
                               "-p", std::to_string(port)},
                              work.file("server.log"));
    }
    // Waits at most 200 times 50 ms, about ten seconds, and stops early when the server has ended,
    // for instance over a bad option. The check after the loop tells these cases apart and prints
    // the server's log.
    for (int i = 0; i < 200 && !listeningOnLoopback(port) && !childEnded(serverPid); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(listeningOnLoopback(port)) << work.readFile("server.log");
    // The address book must be there before vdirsyncer syncs: made with an
    // extended MKCOL, as zam-convert(1) shows.
    ASSERT_EQ(run("'" + curl + "' -sf -u office:secret -X MKCOL -H 'Content-Type: application/xml' "
                  "--data '<?xml version=\"1.0\" encoding=\"utf-8\"?><D:mkcol xmlns:D=\"DAV:\" "
                  "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop><D:resourcetype>"
                  "<D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>' '" +
                      url("") + "'",
                  "mkcol.log"),
              0)
        << work.readFile("mkcol.log") << work.readFile("server.log");
    std::filesystem::create_directories(work.file("contacts"));
    std::filesystem::create_directories(work.file("status"));
    // With collections = null the path and the URL are themselves the two sides, with no level of
    // named books below them. If a card changed on both sides, "a wins" keeps the local one.
    work.writeFile("vdirsyncer.conf",
                   "[general]\nstatus_path = \"" + work.file("status/") + "\"\n\n"
                   "[pair office]\na = \"office_local\"\nb = \"office_server\"\ncollections = null\n"
                   "conflict_resolution = \"a wins\"\n\n"
                   "[storage office_local]\ntype = \"filesystem\"\npath = \"" + work.file("contacts/") +
                   "\"\nfileext = \".vcf\"\n\n"
                   "[storage office_server]\ntype = \"carddav\"\nurl = \"" + url("") +
                   "\"\nusername = \"office\"\npassword = \"secret\"\n");
  }
  // GoogleTest calls this after a skipped or failed SetUp as well, so endChild must accept the
  // initial -1.
  void TearDown() override { endChild(serverPid); }

  // The book's path has to end in a slash, since the file name is appended as it is: /office/book/
  // and stranger.vcf. An empty name gives the book itself.
  std::string url(const std::string &file) const {
    return "http://127.0.0.1:" + std::to_string(port) + GetParam().book + file;
  }
  // A command's exit status, its output kept in the named log.
  int run(const std::string &command, const std::string &log) {
    // Standard input is empty, so a program that asks a question gets end of file instead of
    // holding up the test. The log is overwritten each time: read it before the next command that
    // uses the same name.
    int raw = std::system((command + " </dev/null >'" + work.file(log) + "' 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // The verb also names the log: sync("discover") writes discover.log.
  int sync(const std::string &verb) {
    return run("'" + vdirsyncer + "' -c '" + work.file("vdirsyncer.conf") + "' " + verb,
               verb + ".log");
  }
  int convert(const std::string &arguments, const std::string &log) {
    return run("'" + std::string(ZAM_CONVERT_PATH) + "' " + arguments, log);
  }
  // A function that returns a value cannot use ASSERT, so a failed fetch is recorded and the test
  // goes on with whatever get.txt holds. The -f option makes curl exit with an error on an HTTP
  // error status.
  std::string get(const std::string &file) {
    EXPECT_EQ(run("'" + curl + "' -sf -u office:secret '" + url(file) + "'", "get.txt"), 0) << file;
    return work.readFile("get.txt");
  }
  // A failed ASSERT leaves only this helper; the calling test carries on, marked as failed.
  void put(const std::string &path, const std::string &file) {
    ASSERT_EQ(run("'" + curl + "' -sf -u office:secret -T '" + path +
                      "' -H 'Content-Type: text/vcard' '" + url(file) + "'",
                  "put.log"),
              0)
        << file << work.readFile("put.log");
  }
  // The cards the server lists in its address book.
  std::size_t cardsOnTheServer() {
    EXPECT_EQ(run("'" + curl + "' -sf -u office:secret -X PROPFIND -H 'Depth: 1' '" + url("") + "'",
                  "list.txt"),
              0);
    std::string listing = work.readFile("list.txt");
    std::size_t n = 0;
    // Each card's address ends in .vcf directly before its closing tag, so the < counts the
    // address once and passes over the book's own entry.
    for (std::size_t at = listing.find(".vcf<"); at != std::string::npos;
         at = listing.find(".vcf<", at + 1))
      ++n;
    return n;
  }
};

// Initials 1-6, name 7-33, remark 34-60, the number right-aligned to 74.
std::string officeRecord(std::string initials, std::string name, std::string remark,
                         const std::string &number) {
  // resize pads a short field and cuts a long one, counting bytes, so the texts should be ASCII.
  // The number may have at most 14 characters, because the subtraction is unsigned: 5550100 has 7
  // and gets 7 blanks before it.
  initials.resize(6, ' ');
  name.resize(27, ' ');
  remark.resize(27, ' ');
  return initials + name + remark + std::string(14 - number.size(), ' ') + number + "\r\n";
}

// Three records but two people: both Kowalska records go into one card, so the converter makes two
// cards from them.
std::string officeDirectory(const std::string &kowalskaWork) {
  return officeRecord("AK", "Kowalska, Anna", "mobile", "+48601234567") +
         officeRecord("AK", "Kowalska, Anna", "work", kowalskaWork) +
         officeRecord("BS", "Smith, Bob", "Plumber", "5550100");
}

// Another program's card, with lines of every kind.
const std::string STRANGER =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//Other//EN\r\nUID:stranger\r\n"
    "FN:Zed Stranger\r\nN:Stranger;Zed;;;\r\nEMAIL:zed@example.com\r\n"
    "ADR;TYPE=home:;;Hauptstr. 1;Berlin;;10115;DE\r\nBDAY:19700101\r\n"
    "NOTE:met at the fair\\, 2019\r\nX-OTHER-FIELD:kept\r\n"
    "TEL;VALUE=uri;TYPE=cell:tel:+49-171-6666666\r\nEND:VCARD\r\n";

// Splits at line feeds and drops one carriage return, so cards with either line end compare equal.
// A last line without a line end counts, while a final line end adds no empty line: "A\r\nB" and
// "A\nB\n" both give A and B.
std::vector<std::string> linesOf(const std::string &card) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < card.size()) {
    std::size_t end = card.find('\n', start);
    end = end == std::string::npos ? card.size() : end;
    std::string line = card.substr(start, end - start);
    if (line.ends_with('\r'))
      line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Changes the first match only. When there is none the text stays as it was and the test is marked
// as failed, but the caller goes on.
void replaceIn(std::string &text, const std::string &from, const std::string &to) {
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

} // namespace

// The cards travel from a seed directory to the server, by vdirsyncer to contacts, by import to
// PHONE.DIR, and after an edit the same way back. Each stage uses the files of the one before, so
// the order of the steps matters.
TEST_P(CarddavOffice, TheLoopKeepsWhatOthersAddedAndWritesEveryChangedNumber) {
  // The server's cards: two that zam-convert wrote once, one another program wrote.
  work.writeFile("SEED.DIR", officeDirectory("+48225550102"));
  ASSERT_EQ(convert("'" + work.file("SEED.DIR") + "' --to vdir '" + work.file("seed") + "'",
                    "seed.log"),
            0)
      << work.readFile("seed.log");
  work.writeFile("seed/stranger.vcf", STRANGER);
  std::string kowalska;
  for (const auto &e : std::filesystem::directory_iterator(work.file("seed"))) {
    std::string name = e.path().filename().string();
    std::string card = work.readFile("seed/" + name);
    // The converter chooses the file names, so the card is found by its content and its name kept
    // for fetching it from the server later.
    if (card.find("N:Kowalska;Anna") != std::string::npos) {
      kowalska = name;
      // Someone else gives Kowalska an email address on the server.
      replaceIn(card, "TEL;", "EMAIL:anna@example.com\r\nTEL;");
      // The card must be on disk before put, which uploads the file and not the string.
      work.writeFile("seed/" + name, card);
    }
    put(e.path().string(), name);
  }
  ASSERT_FALSE(kowalska.empty());

  // vdirsyncer wants a pair discovered before its first sync. That sync then fills the empty
  // contacts directory from the server.
  ASSERT_EQ(sync("discover"), 0) << work.readFile("discover.log");
  ASSERT_EQ(sync("sync"), 0) << work.readFile("sync.log");

  DialerInstall install;
  writeConfig(install, quietConfig());
  ASSERT_EQ(convert("'" + work.file("contacts") + "' '" + install.file("PHONE.DIR") + "'",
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
    // The remark comes from the card's NOTE with its escaped comma resolved, and the number has
    // lost its hyphens: +49-171-6666666 shows as +491716666666.
    EXPECT_EQ(s.textAt(23, 4, 74),
              "ZS    Stranger, Zed              met at the fair, 2019       +491716666666");
  }

  // Kowalska's work number and the stranger's changed in the directory.
  std::string bytes = install.readFile("PHONE.DIR");
  // Old and new numbers have the same length, 12 characters here and 13 below, so the records keep
  // their fixed columns.
  replaceIn(bytes, "+48225550102", "+48225550199");
  replaceIn(bytes, "+491716666666", "+491716666699");
  install.writeFile("PHONE.DIR", bytes);
  const std::string exportTo =
      "'" + install.file("PHONE.DIR") + "' --to vdir '" + work.file("contacts") + "'";
  // Without the flag our card is written, the stranger's is not, and said so.
  EXPECT_EQ(convert(exportTo, "export.log"), 1);
  std::string said = work.readFile("export.log");
  EXPECT_NE(said.find("\"Stranger, Zed\": the number changed here is not written: the card is "
                      "another program's; --update-others writes it"),
            std::string::npos)
      << said;
  // Kowalska's card is the changed one and Smith's the one as before; the refused card is in none
  // of the counts.
  EXPECT_NE(said.find("0 cards added, 1 changed, 1 as before"), std::string::npos) << said;
  // Kowalska's number was already written by the first export, so now only the stranger's card
  // changes and the other two are as before.
  ASSERT_EQ(convert("--update-others " + exportTo, "export.log"), 0) << work.readFile("export.log");
  EXPECT_NE(work.readFile("export.log").find("0 cards added, 1 changed, 2 as before"),
            std::string::npos)
      << work.readFile("export.log");
  // The server's cards have not changed since the first sync, so the two local changes go up
  // without a conflict.
  ASSERT_EQ(sync("sync"), 0) << work.readFile("sync.log");

  std::string card = get(kowalska);
  EXPECT_NE(card.find("+48225550199"), std::string::npos) << card;
  // The old number must be gone, which shows that it was replaced and not joined by a second one.
  EXPECT_EQ(card.find("+48225550102"), std::string::npos) << card;
  EXPECT_NE(card.find("EMAIL:anna@example.com"), std::string::npos) << card;
  // The other program's card: the new number, every other line as it was
  // (the server keeps them in an order and with line ends of its own).
  std::string stranger = get("stranger.vcf");
  std::vector<std::string> lines = linesOf(stranger);
  for (const std::string &line : linesOf(STRANGER)) {
    if (line.starts_with("TEL"))
      continue;
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << stranger;
  }
  // Every line but TEL was found above; the equal count adds that nothing was put in beside them.
  EXPECT_EQ(lines.size(), linesOf(STRANGER).size()) << stranger;
  EXPECT_NE(stranger.find("tel:+491716666699"), std::string::npos) << stranger;
  // Seven sixes occur in the old number with or without hyphens, while the new one, ending in
  // 6666699, has only five in a row.
  EXPECT_EQ(stranger.find("6666666"), std::string::npos) << stranger;
  // Nobody came twice, and the next import gives the directory as it is now.
  EXPECT_EQ(cardsOnTheServer(), 3u);
  ASSERT_EQ(convert("'" + work.file("contacts") + "' '" + install.file("AGAIN.DIR") + "'",
                    "again.log"),
            0)
      << work.readFile("again.log");
  // Compared byte for byte with the edited directory, so the order of the records and their
  // padding must survive the round trip too.
  EXPECT_EQ(install.readFile("AGAIN.DIR"), bytes);
}

// The program's name becomes part of the test's name, where GoogleTest allows only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, CarddavOffice,
                         ::testing::Values(Server{"radicale", "/office/book/"},
                                           Server{"xandikos", "/user/contacts/office/"}),
                         [](const auto &info) { return std::string(info.param.program); });
