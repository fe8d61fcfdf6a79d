#include "documents/LayoutSheet.h"

#include <algorithm>

namespace layout_sheet {

namespace {

// Replaces every occurrence, scanning on after each inserted text; false, leaving the line as
// it was, when the line would grow past the room left. "<" is never the second byte of a
// double-byte character, so a match is always whole characters.
bool ReplaceAll(std::string& line, const std::string& from, const std::string& to, size_t room) {
  size_t count = 0;
  for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + from.size()))
    ++count;
  if (to.size() > from.size() &&
      count > (room - std::min(room, line.size())) / (to.size() - from.size()))
    return false;
  for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
    line.replace(at, from.size(), to);
  return true;
}

}  // namespace

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> Fill(std::string_view skeleton,
                                const std::vector<std::pair<std::string, std::string>>& values) {
  std::string written;
  for (std::string_view skeletonLine : Lines(skeleton)) {
    std::string line(skeletonLine);
    for (const auto& [name, value] : values)
      if (!ReplaceAll(line, "<" + name + ">", value,
                      kMaxStyleSheet - std::min(kMaxStyleSheet, written.size())))
        return std::nullopt;
    written += line;
    written += "\r\n";
  }
  return written;
}

}  // namespace layout_sheet
