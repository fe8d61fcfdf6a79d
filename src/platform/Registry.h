#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"

// The classes root of the registry, kept per user in one text file. Keys form a tree below the
// root and are named by their path from it, names between "\"; names of keys and values are
// compared ignoring case and keep the spelling they were created with. Every text is in the code
// page. Each operation reads the store afresh (unless told to read it once), and each change
// writes it at once through the safe writer, so that what was written before a failure stays.
namespace platform {

// A key or value that cannot be opened, read or written, or a store that cannot be read or
// written; the text names the key, the value and the store.
class ERegistryException : public EError {
 public:
  using EError::EError;
};

// A store beyond one of the limits of TRegistry. It is refused whole: neither read nor changed.
class ERegistryLimitError : public ERegistryException {
 public:
  enum class TLimit { StoreBytes, KeyDepth, Keys };
  ERegistryLimitError(const std::string& path, TLimit limit);
  const std::string& Path() const { return path_; }
  TLimit Limit() const { return limit_; }

 private:
  std::string path_;
  TLimit limit_;
};

enum class TRegDataType { rdUnknown, rdString, rdInteger };

// EachUse: every operation reads the file. Once: the first one reads it and the others work on
// what it read, for many operations in one go that no other writer comes between; each change is
// still written at once, and a change that could not be written has the file read again.
enum class TStoreReading { EachUse, Once };

class TRegistry {
 public:
  // Far above what any registration writes (a few keys of four levels, a few kB), and low enough
  // that a hostile store costs little time and memory: reading is linear in the file's size.
  static constexpr std::uint64_t kMaxStoreBytes = 16u << 20;
  static constexpr std::size_t kMaxKeyDepth = 512;
  static constexpr std::size_t kMaxKeys = 100000;

  // The user's store, found at each use in the configuration folder (StorePath).
  TRegistry() = default;
  // The store in the given file, a path of the code page.
  explicit TRegistry(std::string storePath, TStoreReading reading = TStoreReading::EachUse)
      : storePath_(std::move(storePath)), reading_(reading) {}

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

  // The store as the reading mode has it: the one kept, or read now.
  std::shared_ptr<Store> Read() const;
  // Writes the changed store.
  void Save(const Store& store, const std::string& action);
  const Value* FindValue(const Store& store, const std::string& name) const;
  void WriteValue(Value value);

  std::string storePath_;
  TStoreReading reading_ = TStoreReading::EachUse;
  mutable std::shared_ptr<Store> kept_;
  std::optional<std::string> current_;
};

}  // namespace platform
