/*
 * Turns registry command texts into items, escapes texts for desktop entries, XML and names, and
 * rewrites mimeapps.list in memory. The functions take and return strings, touch no file and share
 * no state, so reading and saving are the caller's work. ExecArgument ends by passing its result
 * through DesktopString, so that result goes into an entry as it is. WithDefaults works line by
 * line and uses the list helpers only on lines that may lose entries.
 */
#include "platform/DesktopFiles.h"

#include <cstdio>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kPlaceholderTail = " \"%1\"";

// Blanks here are spaces and tabs only; a "\r" counts as text, so callers with CR LF lines take it
// off first.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Empty items vanish, so "a.desktop;; b.desktop;" gives two items and a trailing ";" adds none.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    if (std::string item = Trimmed(std::string_view(value).substr(start, end - start));
        !item.empty())
      items.push_back(item);
    start = end + 1;
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string value;
  for (const std::string& item : items) value += item + ";";
  return value;
}

}  // namespace

std::vector<std::string> SplitCommand(const std::string& command) {
  // The program path between the first quote and the last one before the placeholder, whatever
  // it holds, then the words between that hold no quote; the store's own commands all have
  // this form.
  if (command.size() > kPlaceholderTail.size() + 1 && command.front() == '"' &&
      command.ends_with(kPlaceholderTail)) {
    // For "C:\a"b.exe" -x "%1" the head is "C:\a"b.exe" -x, and its last quote is the one before
    // -x. The items are then C:\a"b.exe, -x and %1.
    const std::string_view head =
        std::string_view(command).substr(0, command.size() - kPlaceholderTail.size());
    const size_t close = head.rfind('"');
    // At 0 the opening quote is the only one in the head, so there is no closed path and the
    // general split below takes the command.
    if (close > 0) {
      std::vector<std::string> items{std::string(head.substr(1, close - 1))};
      for (size_t start = close + 1; start < head.size();) {
        size_t end = head.find(' ', start);
        if (end == std::string_view::npos) end = head.size();
        // The scan starts on the space after the closing quote, so the first word found is empty;
        // this test drops it and runs of spaces alike.
        if (end > start) items.emplace_back(head.substr(start, end - start));
        start = end + 1;
      }
      items.push_back("%1");
      return items;
    }
  }
  std::vector<std::string> items;
  std::string item;
  bool inItem = false;
  bool quoted = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      // Marks an item even if nothing follows, so "" yields an empty item. A quote inside a word
      // only switches the mode: a"b c"d becomes the one item ab cd.
      inItem = true;
    } else if (c == ' ' && !quoted) {
      if (inItem) items.push_back(item);
      item.clear();
      inItem = false;
    } else {
      item += c;
      inItem = true;
    }
  }
  if (inItem) items.push_back(item);
  return items;
}

std::string ExecArgument(const std::string& item) {
  constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#()`";
  // "%" is not reserved: 50% becomes 50%% without quotes.
  const bool quote = item.empty() || item.find_first_of(kReserved) != std::string::npos;
  std::string exec = quote ? "\"" : "";
  for (char c : item) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) exec += '\\';
    if (c == '%') exec += '%';
    exec += c;
  }
  if (quote) exec += '"';
  // The second layer of escapes doubles the backslashes of the first: a$b is "a\$b" after the loop
  // and "a\\$b" here, and one backslash in a quoted item ends as four.
  return DesktopString(exec);
}

std::string DesktopString(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// An apostrophe passes unchanged, so an attribute value made with this must stand in double
// quotes.
std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string SafeName(const std::string& name) {
  std::string safe;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      safe += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      safe += c;
    } else {
      char hex[4];
      // The cast keeps bytes from 0x80 up from being sign-extended to more than two digits; the
      // buffer holds just "_", two digits and the terminating zero. "_" itself becomes "_5f", so
      // an underscore in the result always starts an escape.
      std::snprintf(hex, sizeof hex, "_%02x", static_cast<unsigned char>(c));
      safe += hex;
    }
  }
  return safe;
}

std::string WithDefaults(const std::string& mimeApps,
                         const std::vector<DefaultApplication>& defaults,
                         const std::string& ownPrefix) {
  // Lines as they were, each with its own "\r" if it had one; changed and new lines take the
  // file's line ending.
  const std::string ending = mimeApps.find("\r\n") != std::string::npos ? "\r" : "";
  std::vector<std::string> lines;
  for (size_t start = 0; start < mimeApps.size();) {
    size_t end = mimeApps.find('\n', start);
    if (end == std::string::npos) end = mimeApps.size();
    lines.push_back(mimeApps.substr(start, end - start));
    start = end + 1;
  }
  auto isOwn = [&](const std::string& id) {
    return id.starts_with(ownPrefix) && id.ends_with(".desktop");
  };

  // Marks the defaults already written: a second line of the same type in the group is dropped,
  // and what is still unmarked after the loop is added as new.
  std::vector<bool> placed(defaults.size(), false);
  std::vector<std::string> out;
  bool inGroup = false;
  bool sawGroup = false;
  // Where the lines of types not yet listed go: after the group's last key.
  size_t insertAt = 0;
  for (const std::string& line : lines) {
    const std::string text = Trimmed(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    if (text.starts_with('[')) {
      inGroup = text == "[Default Applications]";
      if (inGroup) sawGroup = true;
      out.push_back(line);
      // A group without keys takes the new lines directly under its header.
      if (inGroup) insertAt = out.size();
      continue;
    }
    const size_t equals = text.find('=');
    if (!inGroup || text.starts_with('#') || equals == std::string::npos) {
      out.push_back(line);
      continue;
    }
    const std::string type = Trimmed(std::string_view(text).substr(0, equals));
    bool ours = false;
    for (size_t i = 0; i < defaults.size(); ++i) {
      if (defaults[i].mimeType != type) continue;
      const std::string wanted = type + "=" + defaults[i].desktopId + ";";
      // A line that already says what is wanted is kept byte for byte, with its outer blanks.
      if (!placed[i]) out.push_back(text == wanted ? line : wanted + ending);
      placed[i] = true;
      ours = true;
    }
    if (!ours) {
      std::vector<std::string> kept;
      bool changed = false;
      for (std::string& id : SplitList(text.substr(equals + 1))) {
        if (isOwn(id))
          changed = true;
        else
          kept.push_back(id);
      }
      // With the prefix "my-", text/x=my-a.desktop;vi.desktop; becomes text/x=vi.desktop; while a
      // line naming only my-a.desktop goes altogether.
      if (!changed)
        out.push_back(line);
      else if (!kept.empty())
        out.push_back(type + "=" + JoinList(kept) + ending);
    }
    // Comments and blank lines skip this step, so a blank line before the next group stays below
    // the added keys.
    insertAt = out.size();
  }

  std::vector<std::string> missing;
  for (size_t i = 0; i < defaults.size(); ++i)
    if (!placed[i])
      missing.push_back(defaults[i].mimeType + "=" + defaults[i].desktopId + ";" + ending);
  if (!missing.empty()) {
    if (!sawGroup) {
      // Sets the new group off with an empty line unless the file ends in one; the "\r" test finds
      // the empty line of a CR LF file, which Trimmed does not see as empty.
      if (!out.empty() && !Trimmed(out.back()).empty() && out.back() != "\r") out.push_back(ending);
      out.push_back("[Default Applications]" + ending);
      insertAt = out.size();
    }
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), missing.begin(), missing.end());
  }

  std::string result;
  for (const std::string& line : out) result += line + "\n";
  // A file without a final line break keeps it that way while its last line stays last.
  const bool lastKept = !lines.empty() && !out.empty() && out.back() == lines.back();
  if (!mimeApps.empty() && mimeApps.back() != '\n' && lastKept) result.pop_back();
  return result;
}

}  // namespace platform
