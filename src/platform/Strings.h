#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Base of objects that a string list entry can carry.
class TObject {
 public:
  virtual ~TObject() = default;
};

using TObjectRef = std::shared_ptr<TObject>;

// A list of texts, each with an optional object: the items of a list box or a combo box, or a
// plain list. Indexes outside the list raise EListError.
class TStrings {
 public:
  virtual ~TStrings() = default;

  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual TObjectRef Object(int index) const = 0;
  virtual void Clear() = 0;
  virtual void InsertObject(int index, const std::string& text, TObjectRef object) = 0;
  virtual void Put(int index, const std::string& text) = 0;  // keeps the entry's object
  virtual void Move(int from, int to) = 0;
  virtual void Delete(int index) = 0;

  void Add(const std::string& text) { InsertObject(Count(), text, nullptr); }
  // First entry equal to the text ignoring case, or -1.
  int IndexOf(const std::string& text) const;

 protected:
  void CheckIndex(int index, int limit) const;
};

class TStringList : public TStrings {
 public:
  int Count() const override;
  std::string Get(int index) const override;
  TObjectRef Object(int index) const override;
  void Clear() override;
  void InsertObject(int index, const std::string& text, TObjectRef object) override;
  void Put(int index, const std::string& text) override;
  void Move(int from, int to) override;
  void Delete(int index) override;

 private:
  struct Entry {
    std::string text;
    TObjectRef object;
  };
  std::vector<Entry> entries_;
};

}  // namespace platform
