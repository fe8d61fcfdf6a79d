#include "documents/UTreeIniFile.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "settings/UIniFileReader.h"

namespace {

constexpr char kCtrlZ = '\x1A';

// How much of a file's text is built before it is written.
constexpr std::size_t kSaveChunk = 1 << 20;

struct LineParts {
  std::string_view path;
  std::string_view value;
};

// A line cut at "=" with the path-segment rule: the first part is the path and the second the
// value; further parts are ignored. Fewer than two parts (no "=", or nothing after the only one)
// is a line that adds nothing. Only the first two parts are needed, so they are taken without
// cutting the whole line.
std::optional<LineParts> SplitLine(std::string_view line) {
  const std::size_t first = line.find('=');
  if (first == std::string_view::npos || first + 1 >= line.size()) return std::nullopt;
  const std::string_view rest = line.substr(first + 1);
  return LineParts{line.substr(0, first), rest.substr(0, rest.find('='))};
}

}  // namespace

ELineLimitError::ELineLimitError(const std::string& message, const std::string& path,
                                 long long line)
    : EError(message), path_(path), line_(line) {}

EKeyDepthError::EKeyDepthError(const std::string& path, long long line)
    : ELineLimitError(
          MessageText("doc_error_keydepth", {platform::ShownPath(path), line,
                                             static_cast<long long>(TTreeIniFile::kMaxKeyDepth)}),
          path, line) {}

ENodeBudgetError::ENodeBudgetError(const std::string& path, long long line)
    : ELineLimitError(MessageText("doc_error_budget", {platform::ShownPath(path), line}), path,
                      line) {}

TTreeIniFile::TTreeIniFile() = default;

TTreeIniFile::~TTreeIniFile() { Clear(); }

void TTreeIniFile::Clear() { ClearList(Root); }

void TTreeIniFile::ClearList(TreeNodeList& list) { list.Clear(); }

template <typename Part>
void TTreeIniFile::SplitSegments(std::string_view text, char delimiter, std::vector<Part>& parts) {
  // The path-segment rule: cut at every delimiter; an empty last part is dropped; the empty text
  // has no parts.
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (end == text.size() && part.empty()) break;  // the empty last part
    if (count < parts.size()) {
      parts[count] = part;
    } else {
      parts.emplace_back(part);
    }
    ++count;
    start = end + 1;
  }
  parts.resize(count);
}

void TTreeIniFile::LoadFromFile(const std::string& path, platform::FileStamp* stamp) {
  std::string bytes;
  bool found;
  try {
    found = platform::ReadWholeFile(path, bytes, stamp);
  } catch (const platform::EInOutError&) {
    LoadFromBytes(bytes, false, path);
    throw;
  }
  if (found) LoadFromBytes(bytes, true, path);
}

void TTreeIniFile::LoadFromBytes(std::string_view bytes, bool endOfFile, const std::string& path) {
  // Ctrl+Z ends the file: nothing after it is read; the line before it is a last line.
  if (const void* z = std::memchr(bytes.data(), kCtrlZ, bytes.size())) {
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()));
    endOfFile = true;
  }
  long long lineNumber = 0;
  std::size_t spent = 0;  // by the nodes made so far
  // `read` is the number of bytes up to the end of the line.
  auto addLine = [&](std::string_view line, std::size_t read) {
    ++lineNumber;
    const std::optional<LineParts> parts = SplitLine(line);
    if (!parts) return;
    // The key's segments, counted before any is made: the empty last one is dropped.
    const std::string_view key = parts->path;
    const std::size_t depth =
        key.empty() ? 0 : std::count(key.begin(), key.end(), '.') + (key.back() == '.' ? 0 : 1);
    if (depth > kMaxKeyDepth) throw EKeyDepthError(path, lineNumber);
    // The file's bytes as they are: a CR that ends no line is part of the key or the value.
    SplitSegments(key, '.', lineSegments_);
    std::size_t next = 0;
    TreeNodeList* list = Deepest(lineSegments_, next);
    // Every node after the first made goes into a list of its own.
    std::size_t cost = 0;
    for (std::size_t i = next; i < lineSegments_.size(); ++i)
      cost += i == next ? list->AddCost(lineSegments_[i]) : TreeNode::Cost(lineSegments_[i]);
    cost +=
        next < lineSegments_.size() ? TreeNode::Cost(parts->value) : list->AddCost(parts->value);
    spent += cost;
    if (spent > kBudgetAllowance + kBudgetPerByte * read) throw ENodeBudgetError(path, lineNumber);
    Make(list, lineSegments_, next)->Append(parts->value);
  };
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      // A last line without a line end is read like any other, unless reading failed in it.
      if (endOfFile) addLine(bytes.substr(start), bytes.size());
      return;
    }
    // A CR just before the LF belongs to the line end.
    const std::size_t lineEnd = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
    addLine(bytes.substr(start, lineEnd - start), end + 1);
    start = end + 1;
  }
}

void TTreeIniFile::AddLine(std::string_view line) {
  if (const std::optional<LineParts> parts = SplitLine(line)) AddValue(parts->path, parts->value);
}

namespace {

// Every line of the list's nodes and of everything below them, in file order: a node's own line,
// then the lines of its children. The line is the parent path, "=", the name and CR LF;
// top-level nodes (empty parent path) and nodes with an empty name have no line of their own.
// Depth-first without recursion, so that a tree thousands of levels deep needs no deep stack.
template <typename Line>
void ForEachLine(const std::string& parentPath, const TreeNodeList& list, Line&& line) {
  struct Frame {
    const TreeNodeList* list;
    int next;
    std::size_t pathLength;  // the parent path of the list's nodes is path[0, pathLength)
  };
  std::string path = parentPath;
  std::vector<Frame> stack{{&list, 0, path.size()}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.list->Count()) {
      stack.pop_back();
      continue;
    }
    const TreeNode& node = frame.list->At(frame.next++);
    path.resize(frame.pathLength);
    const std::string_view name = node.NameView();
    if (!path.empty() && !name.empty()) line(path, name);
    if (node.Children().Empty()) continue;
    if (!path.empty()) path += '.';
    path += name;
    stack.push_back({&node.Children(), 0, path.size()});
  }
}

}  // namespace

std::size_t TTreeIniFile::TextLength() const {
  std::size_t total = 0;
  ForEachLine(std::string(), Root, [&total](const std::string& path, std::string_view name) {
    total += path.size() + 1 + name.size() + 2;
  });
  return total;
}

void TTreeIniFile::CollectLines(std::string& text, const std::string& parentPath,
                                const TreeNodeList& list,
                                const std::function<void(std::string&)>* sink) const {
  ForEachLine(parentPath, list, [&](const std::string& path, std::string_view name) {
    text += path;
    text += '=';
    text += name;
    text += "\r\n";
    if (sink != nullptr && text.size() >= kSaveChunk) {
      (*sink)(text);
      text.clear();
    }
  });
}

std::string TTreeIniFile::SaveToText() const {
  std::string text;
  text.reserve(TextLength());
  CollectLines(text, std::string(), Root);
  return text;
}

platform::FileStamp TTreeIniFile::SaveToFile(const std::string& path) const {
  platform::SafeFileWriter writer(path);
  std::string chunk;
  const std::function<void(std::string&)> sink = [&writer](std::string& text) {
    writer.Write(text);
  };
  try {
    chunk.reserve(kSaveChunk + 4096);
    CollectLines(chunk, std::string(), Root, &sink);
  } catch (const std::bad_alloc&) {
    // A tree whose lines do not fit in memory (thousands of levels deep) cannot be saved; the
    // previous file stays as it was.
    throw platform::EInOutError(path, ENOMEM);
  } catch (const std::length_error&) {
    throw platform::EInOutError(path, EFBIG);
  }
  writer.Write(chunk);
  return writer.Commit();
}

TreeNodeList& TTreeIniFile::ForcePath(const std::vector<std::string>& segments) {
  if (TreeNodeList* list = Reach(segments)) return *list;
  throw ELineBreakError();
}

template <typename Part>
TreeNodeList* TTreeIniFile::Deepest(const std::vector<Part>& segments, std::size_t& next) {
  TreeNodeList* current = &Root;
  for (next = 0; next < segments.size(); ++next) {
    TreeNode* node = current->Find(segments[next]);
    if (node == nullptr) break;
    current = &node->Children();
  }
  return current;
}

template <typename Part>
TreeNodeList* TTreeIniFile::Make(TreeNodeList* list, const std::vector<Part>& segments,
                                 std::size_t next) {
  for (; next < segments.size(); ++next) list = &list->Append(segments[next]).Children();
  return list;
}

template <typename Part>
TreeNodeList* TTreeIniFile::Reach(const std::vector<Part>& segments) {
  std::size_t next = 0;
  TreeNodeList* current = Deepest(segments, next);
  // Every name to be made is checked before the first is made, so that a refused path leaves no
  // part of itself behind.
  for (std::size_t i = next; i < segments.size(); ++i)
    if (HasLineBreak(segments[i])) return nullptr;
  return Make(current, segments, next);
}

TreeNodeList& TTreeIniFile::GetValues(std::string_view path) {
  SplitSegments(path, '.', Scratch);
  return ForcePath(Scratch);
}

namespace {

// The name of the list's last value, or empty text without a list or a value.
std::string LastValue(const TreeNodeList* values) {
  return values == nullptr || values->Empty() ? std::string()
                                              : values->At(values->Count() - 1).Name();
}

}  // namespace

std::string TTreeIniFile::ReadValue(std::string_view path) {
  // A path that is there already is read as FindValue reads it; only one to be made is cut up.
  if (const TreeNodeList* found = FoundList(path)) return LastValue(found);
  SplitSegments(path, '.', Scratch);
  return LastValue(Reach(Scratch));
}

const TreeNodeList* TTreeIniFile::FoundList(std::string_view path) const {
  // The segments as GetValues cuts them, walked without building the list of them.
  const TreeNodeList* current = &Root;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    const int index = current->IndexOf(path.substr(start, end - start));
    if (index < 0) return nullptr;
    current = &current->At(index).Children();
    start = end + 1;
  }
  return current;
}

std::string TTreeIniFile::FindValue(std::string_view path) const {
  return LastValue(FoundList(path));
}

// The value is checked before the path is made: a refused value makes no key.
void TTreeIniFile::WriteValue(std::string_view path, std::string_view value) {
  CheckNoLineBreak(value);
  std::string copy(value);  // the value may live in the list that is cleared
  TreeNodeList& values = GetValues(path);
  values.Clear();
  values.Append(copy);
}

void TTreeIniFile::AddValue(std::string_view path, std::string_view value) {
  CheckNoLineBreak(value);
  GetValues(path).Append(value);
}

void TTreeIniFile::InsertValue(int index, std::string_view path, std::string_view value) {
  CheckNoLineBreak(value);
  GetValues(path).Insert(index, value);
}
