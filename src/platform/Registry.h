#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"

// The classes root of the registry, kept per user in one text file. Keys form a tree below the
// root and are named by their path from it, names between "\"; names of keys and values are
// compared ignoring case and keep the spelling they were created with. Every text is in the code
// page. Each operation reads the store afresh, and each change writes it at once through the
// safe writer, so that what was written before a failure stays.
namespace platform {

// A key or value that cannot be opened, read or written, or a store that cannot be read or
// written; the text names the key, the value and the store.
class ERegistryException : public EError {
 public:
  using EError::EError;
};

enum class TRegDataType { rdUnknown, rdString, rdInteger };

class TRegistry {
 public:
  // The user's store, found at each use in the configuration folder (StorePath).
  TRegistry() = default;
  // The store in the given file, a path of the code page.
  explicit TRegistry(std::string storePath) : storePath_(std::move(storePath)) {}

  // The store's path in the code page.
  std::string StorePath() const;

  // Makes the key current. False when it is not there and may not be created; a key that is
  // created is written at once, with the keys above it that were missing.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey() { current_.reset(); }
  bool HasCurrentKey() const { return current_.has_value(); }
  // The current key's path as it was opened.
  std::string CurrentPath() const { return current_.value_or(""); }

  // Values of the current key; the empty name is the key's default value. A value of the same
  // name is overwritten, whatever its type.
  void WriteString(const std::string& name, const std::string& value);
  // A 32-bit number (REG_DWORD).
  void WriteInteger(const std::string& name, std::int32_t value);
  bool ValueExists(const std::string& name) const;
  TRegDataType GetDataType(const std::string& name) const;
  // Empty for a value that is not there; raises for a number.
  std::string ReadString(const std::string& name) const;
  // Raises for a value that is not there or is a text.
  std::int32_t ReadInteger(const std::string& name) const;
  // The names below the current key (below the root without one), and of its values, in the
  // order they were created.
  std::vector<std::string> GetKeyNames() const;
  std::vector<std::string> GetValueNames() const;

  bool KeyExists(const std::string& key) const;
  // Deletes the key with every key below it; false when it is not there.
  bool DeleteKey(const std::string& key);

 private:
  struct Value {
    std::string name;
    TRegDataType type = TRegDataType::rdString;
    std::string text;
    std::uint32_t number = 0;
  };
  struct Key;
  class Store;

  const Value* FindValue(const Store& store, const std::string& name) const;
  void WriteValue(Value value);

  std::string storePath_;
  std::optional<std::string> current_;
};

}  // namespace platform
