#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/TreeNodes.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

// The tree settings file: a document as a tree of named nodes (TreeNodes.h), read and written as
// lines of the form path=value.

// A line of a file beyond which the reading stopped, because of a limit that no document meets.
class ELineLimitError : public platform::EError {
 public:
  ELineLimitError(const std::string& message, const std::string& path, long long line);
  const std::string& Path() const { return path_; }
  long long Line() const { return line_; }

 private:
  std::string path_;
  long long line_;
};

// A line whose key has more segments than TTreeIniFile::kMaxKeyDepth.
class EKeyDepthError : public ELineLimitError {
 public:
  EKeyDepthError(const std::string& path, long long line);
};

// A line whose nodes would take the tree beyond the memory that the bytes read so far allow
// (TTreeIniFile::kBudgetPerByte).
class ENodeBudgetError : public ELineLimitError {
 public:
  ENodeBudgetError(const std::string& path, long long line);
};

class TTreeIniFile {
 public:
  // The most segments that the key of a line read from a file may have. Real keys have a few
  // (Location.<name>.File.Cover); each segment costs a node, so a line of dots would otherwise
  // cost a hundred times its length.
  static constexpr std::size_t kMaxKeyDepth = 256;
  // The memory that the nodes made by reading may take (TreeNodeList::AddCost): this many bytes
  // per byte read so far, and kBudgetAllowance besides. A document's keys take two or three
  // bytes per byte; lines of empty segments would take seventeen, and with the file itself and
  // the rest of the program no file of any shape may take more than sixteen.
  static constexpr std::size_t kBudgetPerByte = 14;
  static constexpr std::size_t kBudgetAllowance = 1 << 20;

  TTreeIniFile();
  ~TTreeIniFile();
  TTreeIniFile(const TTreeIniFile&) = delete;
  TTreeIniFile& operator=(const TTreeIniFile&) = delete;

  // The top level: the first segment of every key is a node of this list.
  TreeNodeList Root;
  // Working list into which GetValues splits a path; means nothing between operations.
  std::vector<std::string> Scratch;

  void Clear();
  static void ClearList(TreeNodeList& list);

  // Adds the lines of the file to the tree (the tree is not cleared first). No file at the path:
  // nothing happens. A file that cannot be read, or something other than a file, raises
  // platform::EInOutError with the path and the reason; a key deeper than kMaxKeyDepth raises
  // EKeyDepthError, and a line beyond the budget of memory ENodeBudgetError, with the path and
  // the line; the lines read completely before the failure stay. `stamp`, when given, describes the
  // file as it was read.
  void LoadFromFile(const std::string& path, platform::FileStamp* stamp = nullptr);
  // Adds the lines of a file's bytes, one line per LF; a CR just before the LF belongs to the line
  // end, and every other CR is part of its key or value. With endOfFile false
  // the bytes are the part read before a failure, and a last line without a line end is not added.
  // `path` names the file in an ELineLimitError.
  void LoadFromBytes(std::string_view bytes, bool endOfFile = true, const std::string& path = "");
  // Splits one line without line end and adds its value (AddValue).
  void AddLine(std::string_view line);

  // Writes the whole tree to the file through a platform::SafeFileWriter: a failed save leaves
  // the previous file whole. Failures raise EInOutError. The stamp of the file as written.
  platform::FileStamp SaveToFile(const std::string& path) const;
  // The bytes that SaveToFile writes, and their number.
  std::string SaveToText() const;
  std::size_t TextLength() const;
  // Appends the lines of the list's nodes and of everything below them. With a sink, the text
  // is handed to it and emptied whenever it has grown past a chunk, so that a large tree is
  // written in pieces that stay in the processor's cache.
  void CollectLines(std::string& text, const std::string& parentPath, const TreeNodeList& list,
                    const std::function<void(std::string&)>* sink = nullptr) const;

  // The name of the last value of the key, or empty text. Creates the nodes of the path; a path
  // that would make a name with a CR or LF has no value and makes nothing.
  std::string ReadValue(std::string_view path);
  // The same without creating anything: a path that reaches no node has no value. A read that
  // must not add lines to the next save (a key of a name that is no node yet) goes through here.
  std::string FindValue(std::string_view path) const;
  // The key's list afterwards holds exactly one node, named by the value. This, AddValue,
  // InsertValue, GetValues and ForcePath raise ELineBreakError, and change nothing, when the value
  // or a segment of the path that they would make holds a CR or LF; nodes read from a file are
  // found whatever they hold.
  void WriteValue(std::string_view path, std::string_view value);
  void AddValue(std::string_view path, std::string_view value);
  // Index 0 to the list's length; outside it raises platform::EListError.
  void InsertValue(int index, std::string_view path, std::string_view value);
  // The list that the path reaches, walking it from Root and creating missing nodes. The empty
  // path is Root itself; an empty last segment is dropped, other empty segments stay.
  TreeNodeList& GetValues(std::string_view path);
  TreeNodeList& ForcePath(const std::vector<std::string>& segments);

 private:
  // The list that the path reaches without creating anything, or nullptr.
  const TreeNodeList* FoundList(std::string_view path) const;
  // Parts are strings, or views of the text while it lives.
  template <typename Part>
  static void SplitSegments(std::string_view text, char delimiter, std::vector<Part>& parts);
  // The list that ForcePath gives, or nullptr, with nothing made, when a name to be made holds a
  // CR or LF.
  template <typename Part>
  TreeNodeList* Reach(const std::vector<Part>& segments);
  // The deepest list of the path that there is already; `next` is the first segment it lacks.
  template <typename Part>
  TreeNodeList* Deepest(const std::vector<Part>& segments, std::size_t& next);
  // Makes the segments from `next` on below the list, whatever they hold: the list of the last.
  template <typename Part>
  static TreeNodeList* Make(TreeNodeList* list, const std::vector<Part>& segments,
                            std::size_t next);

  // The segments of a line being read, views of the file's bytes.
  std::vector<std::string_view> lineSegments_;
};
