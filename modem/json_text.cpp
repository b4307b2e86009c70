/*
 * Writes flat JSON objects of strings, and reads one object back while keeping just its top-level
 * strings and booleans. Reading is a recursive descent over one Reader whose position moves
 * forward only: each helper takes its own piece of text and passes a failure straight up, so
 * readJsonObject yields a whole result or nothing. Other values are stepped over by skipValue and
 * skipContainer, which call each other for nested ones.
 */
#include "modem/json_text.h"

#include <cstdio>
#include <cstdint>

namespace modem {

namespace {

void appendEscaped(std::string &out, char c) {
  switch (c) {
  case '"': out += "\\\""; return;
  case '\\': out += "\\\\"; return;
  case '\n': out += "\\n"; return;
  case '\r': out += "\\r"; return;
  case '\t': out += "\\t"; return;
  default: break;
  }
  auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
    out += escape;
  } else {
    out += c;
  }
}

// `at` never passes the end of `text`; the subtraction in readHex4 and the calls to compare rely
// on that. The text is held by reference and must outlive the reader.
struct Reader {
  const std::string &text;
  std::size_t at = 0;
  int depth = 0;
};

// Bounds the recursion of skipValue and skipContainer, so deeply nested input fails instead of
// using up the stack. The outermost object is not counted: 32 levels inside it pass, a 33rd fails.
const int MAX_DEPTH = 32;

void skipBlanks(Reader &r) {
  while (r.at < r.text.size() &&
         (r.text[r.at] == ' ' || r.text[r.at] == '\t' || r.text[r.at] == '\n' || r.text[r.at] == '\r'))
    ++r.at;
}

// A character that does not match stays unread, so a caller can try one after another; the blanks
// before it are gone either way.
bool take(Reader &r, char c) {
  skipBlanks(r);
  if (r.at < r.text.size() && r.text[r.at] == c) {
    ++r.at;
    return true;
  }
  return false;
}

// Example: 0xE9 is below 0x800 and becomes 0xC3 0xA9, its top bits (0x03) in the lead byte and its
// low six (0x29) in the next.
void appendUtf8(std::string &out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<std::uint32_t> readHex4(Reader &r) {
  if (r.text.size() - r.at < 4)
    return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    char c = r.text[r.at++];
    value <<= 4;
    if (c >= '0' && c <= '9')
      value |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      value |= static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
  }
  return value;
}

bool readEscape(Reader &r, std::string &out) {
  if (r.at >= r.text.size())
    return false;
  char c = r.text[r.at++];
  switch (c) {
  case '"': case '\\': case '/': out += c; return true;
  case 'b': out += '\b'; return true;
  case 'f': out += '\f'; return true;
  case 'n': out += '\n'; return true;
  case 'r': out += '\r'; return true;
  case 't': out += '\t'; return true;
  case 'u': break;
  default: return false;
  }
  auto code = readHex4(r);
  if (!code)
    return false;
  if (*code >= 0xD800 && *code < 0xDC00 && r.text.compare(r.at, 2, "\\u") == 0) {
    r.at += 2;
    auto low = readHex4(r);
    if (!low || *low < 0xDC00 || *low >= 0xE000)
      return false;
    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
  }
  appendUtf8(out, *code);
  return true;
}

std::optional<std::string> readString(Reader &r) {
  if (!take(r, '"'))
    return std::nullopt;
  std::string out;
  while (r.at < r.text.size()) {
    char c = r.text[r.at++];
    if (c == '"')
      return out;
    if (c == '\\') {
      if (!readEscape(r, out))
        return std::nullopt;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

bool skipValue(Reader &r);

bool skipContainer(Reader &r, char close, bool keyed) {
  if (++r.depth > MAX_DEPTH)
    return false;
  // An empty container is settled here because the loop below demands a value on each pass, which
  // also makes a trailing comma, as in [1,], fail.
  if (take(r, close)) {
    --r.depth;
    return true;
  }
  do {
    if (keyed && (!readString(r) || !take(r, ':')))
      return false;
    if (!skipValue(r))
      return false;
  } while (take(r, ','));
  --r.depth;
  return take(r, close);
}

// Numbers, null and other bare words are passed over without a check of their form. Needing at
// least one character rejects a missing value, as in {"a":,}.
bool skipWord(Reader &r) {
  std::size_t start = r.at;
  while (r.at < r.text.size() && r.text[r.at] != ',' && r.text[r.at] != '}' &&
         r.text[r.at] != ']' && r.text[r.at] != ' ')
    ++r.at;
  return r.at > start;
}

bool skipValue(Reader &r) {
  skipBlanks(r);
  if (r.at >= r.text.size())
    return false;
  char c = r.text[r.at];
  if (c == '"')
    return readString(r).has_value();
  if (c == '{') {
    ++r.at;
    return skipContainer(r, '}', true);
  }
  if (c == '[') {
    ++r.at;
    return skipContainer(r, ']', false);
  }
  return skipWord(r);
}

// A repeated key keeps the last value of its kind. Strings and booleans go to separate maps, so
// one key can end up in both.
bool readMember(Reader &r, JsonFields &fields) {
  auto key = readString(r);
  if (!key || !take(r, ':'))
    return false;
  skipBlanks(r);
  if (r.at < r.text.size() && r.text[r.at] == '"') {
    auto value = readString(r);
    if (!value)
      return false;
    fields.strings[*key] = *value;
    return true;
  }
  for (bool b : {true, false}) {
    std::string word = b ? "true" : "false";
    // Just the prefix is compared: for truex the reader stops at the x, where readJsonObject finds
    // neither a comma nor a brace and rejects the text.
    if (r.text.compare(r.at, word.size(), word) == 0) {
      r.at += word.size();
      fields.booleans[*key] = b;
      return true;
    }
  }
  return skipValue(r);
}

} // namespace

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (char c : text)
    appendEscaped(out, c);
  return out + "\"";
}

std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &members) {
  std::string out = "{";
  for (const auto &[key, value] : members) {
    if (out.size() > 1)
      out += ",";
    out += jsonString(key) + ":" + jsonString(value);
  }
  return out + "}";
}

std::optional<JsonFields> readJsonObject(const std::string &text) {
  Reader r{text};
  JsonFields fields;
  if (!take(r, '{'))
    return std::nullopt;
  if (!take(r, '}')) {
    do {
      if (!readMember(r, fields))
        return std::nullopt;
    } while (take(r, ','));
    if (!take(r, '}'))
      return std::nullopt;
  }
  // Blanks may follow the closing brace but nothing else, so two objects in a row give no result.
  skipBlanks(r);
  if (r.at != text.size())
    return std::nullopt;
  return fields;
}

} // namespace modem
