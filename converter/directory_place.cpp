#include "converter/directory_place.h"

#include "base/text.h"

#include <string_view>

namespace converter {
namespace {

// zamn's rule for a name: a dot at position 2 to 9 and a three-letter
// extension.
bool hasShortName(const std::string &name) {
  std::size_t dot = name.find('.');
  return dot != std::string::npos && dot >= 1 && dot <= 8 && name.size() - dot == 4;
}

// Quoted for a shell when it holds anything but the usual path characters.
std::string shellWord(const std::string &text) {
  constexpr std::string_view PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789._/+-,:@%";
  if (!text.empty() && text.find_first_not_of(PLAIN) == std::string::npos)
    return text;
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

} // namespace

bool isBareName(const std::string &name) {
  return name != "-" && name.find('/') == std::string::npos;
}

std::string openCommand(const std::string &path, const std::string &dataDir) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (!hasShortName(name))
    return {};
  bool inDataDirectory =
      path.size() > name.size() && path.compare(0, path.size() - name.size(), dataDir) == 0;
  if (inDataDirectory) {
    // zamn adds ".DIR" to a name without a dot.
    bool dirExtension = console::upperCase(name).ends_with(".DIR");
    return "zamn " + shellWord(dirExtension ? name.substr(0, name.size() - 4) : name);
  }
  // Without a "/" the name would be looked for in the data directory.
  return "zamn " + shellWord(path.find('/') == std::string::npos ? "./" + path : path);
}

} // namespace converter
