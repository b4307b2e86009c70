#pragma once
// Just enough JSON for baresip's control port: strings written with every
// character that needs it escaped, and the top-level strings and booleans of
// an object read back (nested values are skipped).
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace modem {

// `text` as a JSON string, quotes included.
std::string jsonString(const std::string &text);

// An object of string members, written in the order given.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &members);

struct JsonFields {
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> booleans;
};

// The top-level members of one JSON object; nothing when it is not one.
std::optional<JsonFields> readJsonObject(const std::string &text);

} // namespace modem
