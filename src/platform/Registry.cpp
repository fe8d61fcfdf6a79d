/*
 * Holds a tree of named keys and values in memory and keeps it in step with a text file. An
 * operation on keys or values gets a Store from Read, splits its path with KeyNames and walks down
 * from the root. Loading parses the file through the same Create and SetValue that later changes
 * use, so both meet the same limits. A change is made in the tree first, then the whole tree is
 * turned back into text and written. The current key is remembered as a path, not a pointer, and
 * is looked up again at each use, so it can turn out to be gone.
 */
#include "platform/Registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace platform {

namespace {

// Below the user's configuration folder.
constexpr const char* kStoreFile = "classes_root.reg";
// Starts with ";", which Parse skips, so a store without keys still reads back.
constexpr const char* kHeader = "; The classes root of the registry, one key per section.\n";

// For messages only: nothing is escaped. Text for the file goes through Escaped.
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The names of a key path; empty names and control characters are refused, since the store
// could not write them back.
std::vector<std::string> KeyNames(const std::string& path) {
  // Starting with one empty name keeps back() valid and has the empty path refused by the check at
  // the end.
  std::vector<std::string> names(1);
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // The second byte of a two-byte character can have the value of "\" (0x5C) in some code pages;
    // copying both bytes at once keeps it from splitting the name.
    if (IsLeadByte(c) && i + 1 < path.size()) {
      names.back() += path.substr(i, 2);
      ++i;
    } else if (c == '\\') {
      names.emplace_back();
    } else {
      if (c < 0x20 || c == 0x7F) throw ERegistryException("Invalid key name " + Quoted(path));
      names.back() += path[i];
    }
  }
  // Catches a "\" at the start or the end and two in a row: "a\" gives the names "a" and "", and
  // the second is refused.
  for (const std::string& name : names)
    if (name.empty()) throw ERegistryException("Invalid key name " + Quoted(path));
  return names;
}

// A text between double quotes with "\", the quote and the control characters escaped.
std::string Escaped(const std::string& text) {
  std::string out = "\"";
  // Works on single bytes, without regard to two-byte characters: a second byte equal to "\" is
  // doubled here, and Unescape, also bytewise, makes it one again.
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Room for "\x", two digits and the closing zero. A line feed becomes \x0A, so a value stays
      // on one line of the file.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text at `pos`, moving past it; false when it is not one.
bool Unescape(const std::string& line, size_t& pos, std::string& text) {
  if (pos >= line.size() || line[pos] != '"') return false;
  text.clear();
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      // Leaves `pos` just after the closing quote, where Parse expects "=" after a name and the
      // end of the line after a text.
      ++pos;
      return true;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    // A "\" that ends the line escapes nothing, so the text is refused.
    if (++pos >= line.size()) return false;
    c = line[pos];
    if (c == '\\' || c == '"') {
      text += c;
    } else if (c == 'x' && pos + 2 < line.size() && HexDigit(line[pos + 1]) >= 0 &&
               HexDigit(line[pos + 2]) >= 0) {
      // "\x41" gives 4 * 16 + 1 = 65, the letter A. `pos` is then left on the last digit, and the
      // loop's own step moves past it.
      text += static_cast<char>(HexDigit(line[pos + 1]) * 16 + HexDigit(line[pos + 2]));
      pos += 2;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

// The message is the same for every limit; Limit() tells which one was passed.
ERegistryLimitError::ERegistryLimitError(const std::string& path, TLimit limit)
    : ERegistryException("The registry store " + ShownPath(path) +
                         " is beyond the limits of a store and is left as it is"),
      path_(path),
      limit_(limit) {}

// Children and values are found by their folded names, so that a key with many of either costs
// no search among them.
struct TRegistry::Key {
  std::string name;
  std::vector<Value> values;
  // Held by pointer, so that a key keeps its address while the list of its siblings grows or
  // shrinks.
  std::vector<std::unique_ptr<Key>> keys;
  // Folded name to index in `values`. Values are added or overwritten but not removed, so the
  // indexes stay right.
  std::unordered_map<std::string, size_t> valueAt;
  // Folded name to index in `keys`; RemoveChild has to rebuild it.
  std::unordered_map<std::string, size_t> keyAt;

  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Frees the keys below without recursion, so that no depth of keys can exhaust the stack: each
  // key hands its children to the work list before it goes.
  ~Key() {
    std::vector<std::unique_ptr<Key>> work = std::move(keys);
    while (!work.empty()) {
      std::unique_ptr<Key> key = std::move(work.back());
      work.pop_back();
      for (auto& child : key->keys) work.push_back(std::move(child));
      // The entries moved out are null now. With the list cleared, this key's own destructor, run
      // at the end of the pass, finds no children to free.
      key->keys.clear();
    }
  }

  // Const, yet gives a key that can be changed, so that Walk can use it for both kinds of root.
  Key* Child(const std::string& childName) const {
    const auto found = keyAt.find(FoldCase(childName));
    return found == keyAt.end() ? nullptr : keys[found->second].get();
  }
  // The caller must know that no child has this name, as Create does through Child: for a known
  // name emplace would keep the old index, and the new key could not be found.
  Key& AddChild(const std::string& childName) {
    keyAt.emplace(FoldCase(childName), keys.size());
    keys.push_back(std::make_unique<Key>());
    keys.back()->name = childName;
    return *keys.back();
  }
  // False when there is no such child.
  bool RemoveChild(const std::string& childName) {
    const auto found = keyAt.find(FoldCase(childName));
    if (found == keyAt.end()) return false;
    // Later siblings move down one place, so every index is made anew: with four keys, removing
    // number 1 turns 2 and 3 into 1 and 2.
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(found->second));
    keyAt.clear();
    for (size_t i = 0; i < keys.size(); ++i) keyAt.emplace(FoldCase(keys[i]->name), i);
    return true;
  }

  // The pointer leads into `values` and holds only until a value is added.
  const Value* FindValue(const std::string& valueName) const {
    const auto found = valueAt.find(FoldCase(valueName));
    return found == valueAt.end() ? nullptr : &values[found->second];
  }
  // A value of the same name keeps its place and its spelling.
  void SetValue(Value value) {
    // The size before the push is the index the new value will get; for a known name emplace
    // changes nothing and gives the existing place.
    const auto [place, added] = valueAt.emplace(FoldCase(value.name), values.size());
    if (added) {
      values.push_back(std::move(value));
      return;
    }
    // Writing "ABC" over "abc" takes the new type and data but keeps "abc". When a file names a
    // value twice in one key, the later data wins in the earlier place.
    Value& same = values[place->second];
    value.name = std::move(same.name);
    same = std::move(value);
  }
};

// The whole store in memory, read from its file and written back whole.
class TRegistry::Store {
 public:
  explicit Store(std::string path) : path_(std::move(path)) {
    std::string bytes;
    // The size is looked at before reading, so that a huge file costs nothing; and again after,
    // for one that grew meanwhile.
    struct stat st;
    // The size means a count of bytes only for a regular file. Whatever is not judged here, a
    // failed stat included, meets the check after reading.
    if (::stat(NativePath(path_).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      CheckSize(static_cast<std::uint64_t>(st.st_size));
    try {
      // False leaves the store with nothing but its root, and the first Save then writes the file.
      if (!ReadWholeFile(path_, bytes)) return;
    } catch (const EError& error) {
      throw ERegistryException("The registry store cannot be read: " + std::string(error.what()));
    }
    // Outside the try, because ERegistryLimitError is an EError too and the handler would turn it
    // into a plain ERegistryException.
    CheckSize(bytes.size());
    Parse(bytes);
  }

  const Key* Find(const std::vector<std::string>& names) const { return Walk(root_, names); }
  Key* Find(const std::vector<std::string>& names) { return Walk(root_, names); }

  // Raises ERegistryLimitError for a key deeper than kMaxKeyDepth or one key more than kMaxKeys.
  Key& Create(const std::vector<std::string>& names) {
    // Tested before the walk, so a path that is too deep adds no key at all: 512 names pass, 513
    // do not.
    if (names.size() > kMaxKeyDepth)
      throw ERegistryLimitError(path_, ERegistryLimitError::TLimit::KeyDepth);
    Key* key = &root_;
    for (const std::string& name : names) {
      Key* child = key->Child(name);
      if (child == nullptr) {
        // Only a missing key counts, so opening existing keys still works in a full store.
        if (keyCount_ == kMaxKeys)
          throw ERegistryLimitError(path_, ERegistryLimitError::TLimit::Keys);
        ++keyCount_;
        child = &key->AddChild(name);
      }
      key = child;
    }
    return *key;
  }

  // False when the key is not there.
  bool Remove(const std::vector<std::string>& names) {
    // `names` must hold at least one name, which KeyNames ensures. A single name has the root as
    // its parent.
    Key* parent = names.size() == 1 ? &root_ : Find({names.begin(), names.end() - 1});
    const Key* key = parent != nullptr ? parent->Child(names.back()) : nullptr;
    if (key == nullptr) return false;
    // What goes no longer counts against the limit of keys.
    std::vector<const Key*> pending{key};
    // The keys are counted before RemoveChild frees them: a key with two children and nothing
    // below those takes 3 off the count.
    while (!pending.empty()) {
      const Key* next = pending.back();
      pending.pop_back();
      --keyCount_;
      for (const auto& child : next->keys) pending.push_back(child.get());
    }
    return parent->RemoveChild(names.back());
  }

  // Raises ERegistryException with the action that failed and the system's reason, and
  // ERegistryLimitError for a store that would be larger than kMaxStoreBytes.
  void Save(const std::string& action) const {
    // Made before the folder or the file is touched, so a store that is too large leaves both
    // alone; and outside the try, so that its ERegistryLimitError keeps its type.
    const std::string text = Text();
    try {
      ForceDirectories(NativePath(ExtractFileDir(path_)));
      WriteWholeFile(path_, text);
    } catch (const EError& error) {
      throw ERegistryException(action + ": " + error.what());
    }
  }

 private:
  // K is Key or const Key, so one walk serves both forms of Find. An empty list of names gives the
  // root, which GetKeyNames relies on.
  template <typename K>
  static K* Walk(K& root, const std::vector<std::string>& names) {
    K* key = &root;
    for (const std::string& name : names)
      if ((key = key->Child(name)) == nullptr) return nullptr;
    return key;
  }

  void CheckSize(std::uint64_t size) const {
    // A store of exactly kMaxStoreBytes still passes.
    if (size > kMaxStoreBytes)
      throw ERegistryLimitError(path_, ERegistryLimitError::TLimit::StoreBytes);
  }

  // Every key below the root in order, each with its path; without recursion, and given up as
  // soon as the text is too large to be read back.
  std::string Text() const {
    std::string text = kHeader;
    // One string serves for all paths, growing on the way down and cut back on the way up. For "a"
    // with a child "b", followed by "c", it is "a", "a\b", "a" again, empty, then "c".
    std::string path;
    struct Level {
      const Key* key;
      size_t next;      // the child to write next
      size_t pathSize;  // the path's length above the key
    };
    std::vector<Level> levels{{&root_, 0, 0}};
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.key->keys.size()) {
        path.resize(level.pathSize);
        levels.pop_back();
        continue;
      }
      // `next` moves on before the push_back below, which may move the levels in memory and leave
      // `level` dangling; `level` is not used after it.
      const Key& key = *level.key->keys[level.next++];
      const size_t above = path.size();
      // With only the root's level on the stack the key is a topmost one, and its path takes no
      // "\" in front.
      if (levels.size() > 1) path += '\\';
      path += key.name;
      AddSection(key, path, text);
      CheckSize(text.size());
      levels.push_back({&key, 0, above});
    }
    return text;
  }

  static void AddSection(const Key& key, const std::string& path, std::string& text) {
    text += "\n[" + path + "]\n";
    for (const Value& value : key.values) {
      // The default value is a bare @. A value that is really named "@" is written in quotes, so
      // the two stay apart.
      text += value.name.empty() ? std::string("@") : Escaped(value.name);
      if (value.type == TRegDataType::rdInteger) {
        char number[24];
        std::snprintf(number, sizeof number, "=dword:%08X\n", value.number);
        text += number;
      } else {
        text += '=';
        text += Escaped(value.text);
        text += '\n';
      }
    }
  }

  // Does not return, so the code after a check in Parse can count on what was checked, such as
  // `key` not being null.
  [[noreturn]] void Fail(int lineNumber) const {
    throw ERegistryException("The registry store " + ShownPath(path_) + " cannot be read: line " +
                             std::to_string(lineNumber) + " is no key and no value");
  }

  void Parse(const std::string& bytes) {
    Key* key = nullptr;
    int lineNumber = 0;
    for (size_t start = 0; start < bytes.size();) {
      size_t end = bytes.find('\n', start);
      // The last line may lack its line feed; `start` then passes the size and ends the loop.
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(start, end - start);
      start = end + 1;
      ++lineNumber;
      // Accepts lines that end in CR LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        // At least one character must stand between the brackets. Only the outer pair is taken
        // off, so "[a]b]" is the key "a]b".
        if (line.size() < 3 || line.back() != ']') Fail(lineNumber);
        std::vector<std::string> names;
        try {
          names = KeyNames(line.substr(1, line.size() - 2));
        } catch (const ERegistryException&) {
          Fail(lineNumber);
        }
        // Outside the try, so that a limit error is not reported as a bad line. A section whose
        // key is already there adds its values to that key.
        key = &Create(names);
        continue;
      }
      if (key == nullptr) Fail(lineNumber);
      Value value;
      size_t pos = 0;
      if (line.front() == '@') {
        pos = 1;
      } else if (!Unescape(line, pos, value.name) || value.name.empty()) {
        // A quoted empty name is refused, as the default value is written only as @.
        Fail(lineNumber);
      }
      if (pos >= line.size() || line[pos] != '=') Fail(lineNumber);
      ++pos;
      // In "n"=dword:0000000A the name ends before index 3 and `pos` is now 4, so the digits start
      // at 10 and give the number 10.
      if (line.compare(pos, 6, "dword:") == 0) {
        const std::string digits = line.substr(pos + 6);
        // Exactly eight hex digits fit 32 bits, and the check keeps out the signs, spaces and "0x"
        // that stoul would accept.
        if (digits.size() != 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; }))
          Fail(lineNumber);
        value.type = TRegDataType::rdInteger;
        value.number = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
      } else if (!Unescape(line, pos, value.text) || pos != line.size()) {
        Fail(lineNumber);
      }
      key->SetValue(std::move(value));
    }
  }

  std::string path_;
  Key root_;
  // Keys in the tree, the root not counted. Create raises it and Remove lowers it, and both must
  // keep it exact for the limit to hold.
  size_t keyCount_ = 0;
};

std::string TRegistry::StorePath() const {
  if (!storePath_.empty()) return storePath_;
  try {
    return CodePagePath(ProgramConfigFolder() + kStoreFile);
  } catch (const EError& error) {
    throw ERegistryException("The registry store has no place: " + std::string(error.what()));
  }
}

std::shared_ptr<TRegistry::Store> TRegistry::Read() const {
  // Callers share ownership: without a kept store, the pointer they hold is all that keeps the
  // tree alive.
  if (kept_) return kept_;
  auto store = std::make_shared<Store>(StorePath());
  // Reached only when the store was read without an error, so after a failed read the next
  // operation tries again.
  if (reading_ == TStoreReading::Once) kept_ = store;
  return store;
}

void TRegistry::Save(const Store& store, const std::string& action) {
  try {
    store.Save(action);
  } catch (const EError&) {
    // What was kept has a change that the file has not.
    kept_.reset();
    throw;
  }
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  const std::vector<std::string> names = KeyNames(key);
  const auto store = Read();
  if (store->Find(names) == nullptr) {
    // The key that was current before stays so, as it does when KeyNames, Create or Save throws.
    if (!canCreate) return false;
    store->Create(names);
    Save(*store, "The key " + Quoted(key) + " cannot be created");
  }
  current_ = key;
  return true;
}

const TRegistry::Value* TRegistry::FindValue(const Store& store, const std::string& name) const {
  if (!current_) return nullptr;
  // The result points into `store`, so the caller must hold the store for as long as it uses the
  // value.
  const Key* key = store.Find(KeyNames(*current_));
  return key == nullptr ? nullptr : key->FindValue(name);
}

void TRegistry::WriteValue(Value value) {
  // Built first, since the name is needed for messages after `value` has been moved away.
  const std::string action = "Failed to set data for " + Quoted(value.name) + " in the key " +
                             Quoted(current_.value_or(""));
  if (!current_) throw ERegistryException(action + ": no key is open");
  const auto store = Read();
  // The key may have been deleted since it was opened; a write does not create it again.
  Key* key = store->Find(KeyNames(*current_));
  if (key == nullptr) throw ERegistryException(action + ": the key is no longer there");
  key->SetValue(std::move(value));
  Save(*store, action);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue({name, TRegDataType::rdString, value, 0});
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  // The bits are kept: -1 is stored as FFFFFFFF, and ReadInteger casts it back to -1.
  WriteValue({name, TRegDataType::rdInteger, "", static_cast<std::uint32_t>(value)});
}

bool TRegistry::ValueExists(const std::string& name) const {
  // The store lives to the end of this expression, long enough for a comparison with null.
  return FindValue(*Read(), name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
  // The store read afresh lives as long as the value is looked at.
  const auto store = Read();
  const Value* value = FindValue(*store, name);
  return value == nullptr ? TRegDataType::rdUnknown : value->type;
}

std::string TRegistry::ReadString(const std::string& name) const {
  const auto store = Read();
  const Value* value = FindValue(*store, name);
  if (value == nullptr) return "";
  if (value->type != TRegDataType::rdString)
    throw ERegistryException("Invalid data type for " + Quoted(name));
  return value->text;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  const auto store = Read();
  const Value* value = FindValue(*store, name);
  if (value == nullptr || value->type != TRegDataType::rdInteger)
    throw ERegistryException("Invalid data type for " + Quoted(name));
  return static_cast<std::int32_t>(value->number);
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  std::vector<std::string> names;
  const auto store = Read();
  // A current key that has since been deleted gives an empty list, not the root's keys.
  if (const Key* key = current_ ? store->Find(KeyNames(*current_)) : store->Find({}))
    for (const auto& child : key->keys) names.push_back(child->name);
  return names;
}

std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  // The root has no values: the file has no section for it, and WriteValue needs a current key.
  if (!current_) return names;
  const auto store = Read();
  if (const Key* key = store->Find(KeyNames(*current_)))
    for (const Value& value : key->values) names.push_back(value.name);
  return names;
}

bool TRegistry::KeyExists(const std::string& key) const {
  return Read()->Find(KeyNames(key)) != nullptr;
}

bool TRegistry::DeleteKey(const std::string& key) {
  const auto store = Read();
  if (!store->Remove(KeyNames(key))) return false;
  Save(*store, "The key " + Quoted(key) + " cannot be deleted");
  // Asks the tree instead of comparing paths, so that case and depth do not matter: with "A\B"
  // current, deleting "a" leaves no current key.
  if (current_ && store->Find(KeyNames(*current_)) == nullptr) current_.reset();
  return true;
}

}  // namespace platform
