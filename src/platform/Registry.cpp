#include "platform/Registry.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace platform {

namespace {

// Below the user's configuration folder.
constexpr const char* kStoreFile = "classes_root.reg";
constexpr const char* kHeader = "; The classes root of the registry, one key per section.\n";

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The names of a key path; empty names and control characters are refused, since the store
// could not write them back.
std::vector<std::string> KeyNames(const std::string& path) {
  std::vector<std::string> names(1);
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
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
  for (const std::string& name : names)
    if (name.empty()) throw ERegistryException("Invalid key name " + Quoted(path));
  return names;
}

// A text between double quotes with "\", the quote and the control characters escaped.
std::string Escaped(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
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
      ++pos;
      return true;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++pos >= line.size()) return false;
    c = line[pos];
    if (c == '\\' || c == '"') {
      text += c;
    } else if (c == 'x' && pos + 2 < line.size() && HexDigit(line[pos + 1]) >= 0 &&
               HexDigit(line[pos + 2]) >= 0) {
      text += static_cast<char>(HexDigit(line[pos + 1]) * 16 + HexDigit(line[pos + 2]));
      pos += 2;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

struct TRegistry::Key {
  std::string name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> keys;

  Key* Child(const std::string& childName) const {
    for (const auto& key : keys)
      if (SameText(key->name, childName)) return key.get();
    return nullptr;
  }
};

// The whole store in memory, read from its file and written back whole.
class TRegistry::Store {
 public:
  explicit Store(std::string path) : path_(std::move(path)) {
    std::string bytes;
    try {
      if (!ReadWholeFile(path_, bytes)) return;
    } catch (const EError& error) {
      throw ERegistryException("The registry store cannot be read: " + std::string(error.what()));
    }
    Parse(bytes);
  }

  const Key* Find(const std::vector<std::string>& names) const { return Walk(root_, names); }
  Key* Find(const std::vector<std::string>& names) { return Walk(root_, names); }

  Key& Create(const std::vector<std::string>& names) {
    Key* key = &root_;
    for (const std::string& name : names) {
      Key* child = key->Child(name);
      if (child == nullptr) {
        key->keys.push_back(std::make_unique<Key>());
        child = key->keys.back().get();
        child->name = name;
      }
      key = child;
    }
    return *key;
  }

  // False when the key is not there.
  bool Remove(const std::vector<std::string>& names) {
    Key* parent = names.size() == 1 ? &root_ : Find({names.begin(), names.end() - 1});
    if (parent == nullptr) return false;
    auto found = std::find_if(parent->keys.begin(), parent->keys.end(),
                              [&](const auto& key) { return SameText(key->name, names.back()); });
    if (found == parent->keys.end()) return false;
    parent->keys.erase(found);
    return true;
  }

  // Raises ERegistryException with the action that failed and the system's reason.
  void Save(const std::string& action) const {
    std::string text = kHeader;
    for (const auto& key : root_.keys) Write(*key, "", text);
    try {
      ForceDirectories(NativePath(ExtractFileDir(path_)));
      WriteWholeFile(path_, text);
    } catch (const EError& error) {
      throw ERegistryException(action + ": " + error.what());
    }
  }

 private:
  template <typename K>
  static K* Walk(K& root, const std::vector<std::string>& names) {
    K* key = &root;
    for (const std::string& name : names)
      if ((key = key->Child(name)) == nullptr) return nullptr;
    return key;
  }

  static void Write(const Key& key, const std::string& above, std::string& text) {
    const std::string path = above.empty() ? key.name : above + "\\" + key.name;
    text += "\n[" + path + "]\n";
    for (const Value& value : key.values) {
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
    for (const auto& child : key.keys) Write(*child, path, text);
  }

  [[noreturn]] void Fail(int lineNumber) const {
    throw ERegistryException("The registry store " + ShownPath(path_) + " cannot be read: line " +
                             std::to_string(lineNumber) + " is no key and no value");
  }

  void Parse(const std::string& bytes) {
    Key* key = nullptr;
    int lineNumber = 0;
    for (size_t start = 0; start < bytes.size();) {
      size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(start, end - start);
      start = end + 1;
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        if (line.size() < 3 || line.back() != ']') Fail(lineNumber);
        try {
          key = &Create(KeyNames(line.substr(1, line.size() - 2)));
        } catch (const ERegistryException&) {
          Fail(lineNumber);
        }
        continue;
      }
      if (key == nullptr) Fail(lineNumber);
      Value value;
      size_t pos = 0;
      if (line.front() == '@') {
        pos = 1;
      } else if (!Unescape(line, pos, value.name) || value.name.empty()) {
        Fail(lineNumber);
      }
      if (pos >= line.size() || line[pos] != '=') Fail(lineNumber);
      ++pos;
      if (line.compare(pos, 6, "dword:") == 0) {
        const std::string digits = line.substr(pos + 6);
        if (digits.size() != 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; }))
          Fail(lineNumber);
        value.type = TRegDataType::rdInteger;
        value.number = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
      } else if (!Unescape(line, pos, value.text) || pos != line.size()) {
        Fail(lineNumber);
      }
      auto same = std::find_if(key->values.begin(), key->values.end(),
                               [&](const Value& v) { return SameText(v.name, value.name); });
      if (same != key->values.end())
        *same = std::move(value);
      else
        key->values.push_back(std::move(value));
    }
  }

  std::string path_;
  Key root_;
};

std::string TRegistry::StorePath() const {
  if (!storePath_.empty()) return storePath_;
  try {
    return CodePagePath(ProgramConfigFolder() + kStoreFile);
  } catch (const EError& error) {
    throw ERegistryException("The registry store has no place: " + std::string(error.what()));
  }
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  const std::vector<std::string> names = KeyNames(key);
  Store store(StorePath());
  if (store.Find(names) == nullptr) {
    if (!canCreate) return false;
    store.Create(names);
    store.Save("The key " + Quoted(key) + " cannot be created");
  }
  current_ = key;
  return true;
}

const TRegistry::Value* TRegistry::FindValue(const Store& store, const std::string& name) const {
  if (!current_) return nullptr;
  const Key* key = store.Find(KeyNames(*current_));
  if (key == nullptr) return nullptr;
  for (const Value& value : key->values)
    if (SameText(value.name, name)) return &value;
  return nullptr;
}

void TRegistry::WriteValue(Value value) {
  const std::string action = "Failed to set data for " + Quoted(value.name) + " in the key " +
                             Quoted(current_.value_or(""));
  if (!current_) throw ERegistryException(action + ": no key is open");
  Store store(StorePath());
  Key* key = store.Find(KeyNames(*current_));
  if (key == nullptr) throw ERegistryException(action + ": the key is no longer there");
  auto same = std::find_if(key->values.begin(), key->values.end(),
                           [&](const Value& v) { return SameText(v.name, value.name); });
  if (same != key->values.end()) {
    value.name = same->name;
    *same = std::move(value);
  } else {
    key->values.push_back(std::move(value));
  }
  store.Save(action);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue({name, TRegDataType::rdString, value, 0});
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  WriteValue({name, TRegDataType::rdInteger, "", static_cast<std::uint32_t>(value)});
}

bool TRegistry::ValueExists(const std::string& name) const {
  const Store store(StorePath());
  return FindValue(store, name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
  const Store store(StorePath());
  const Value* value = FindValue(store, name);
  return value == nullptr ? TRegDataType::rdUnknown : value->type;
}

std::string TRegistry::ReadString(const std::string& name) const {
  const Store store(StorePath());
  const Value* value = FindValue(store, name);
  if (value == nullptr) return "";
  if (value->type != TRegDataType::rdString)
    throw ERegistryException("Invalid data type for " + Quoted(name));
  return value->text;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  const Store store(StorePath());
  const Value* value = FindValue(store, name);
  if (value == nullptr || value->type != TRegDataType::rdInteger)
    throw ERegistryException("Invalid data type for " + Quoted(name));
  return static_cast<std::int32_t>(value->number);
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  std::vector<std::string> names;
  const Store store(StorePath());
  if (const Key* key = current_ ? store.Find(KeyNames(*current_)) : store.Find({}))
    for (const auto& child : key->keys) names.push_back(child->name);
  return names;
}

std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  if (!current_) return names;
  const Store store(StorePath());
  if (const Key* key = store.Find(KeyNames(*current_)))
    for (const Value& value : key->values) names.push_back(value.name);
  return names;
}

bool TRegistry::KeyExists(const std::string& key) const {
  return Store(StorePath()).Find(KeyNames(key)) != nullptr;
}

bool TRegistry::DeleteKey(const std::string& key) {
  Store store(StorePath());
  if (!store.Remove(KeyNames(key))) return false;
  store.Save("The key " + Quoted(key) + " cannot be deleted");
  if (current_ && store.Find(KeyNames(*current_)) == nullptr) current_.reset();
  return true;
}

}  // namespace platform
