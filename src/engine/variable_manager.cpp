#include "engine/variable_manager.h"

#include <algorithm>

namespace quorvex {

// Takes the lock for a read only when the store locks reads.
class TVariableManager::ReadGuard {
 public:
  explicit ReadGuard(const TVariableManager& store) : lock_(store.lock_, std::defer_lock) {
    if (store.lockReads_) lock_.lock();
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

TVariableManager::TVariableManager(bool lockReads)
    : lockReads_(lockReads), table_(CaseMode::Insensitive, 0, 2.0) {}

Text TVariableManager::GetItem(TextView name) const {
  if (name.empty()) return Text();
  ReadGuard guard(*this);
  return table_.GetItem(name);
}

bool TVariableManager::TryGetItem(TextView name, Text& value) const {
  if (name.empty()) return false;
  ReadGuard guard(*this);
  const Text* found = table_.Find(name);
  if (!found) return false;
  value = *found;
  return true;
}

void TVariableManager::SetItem(TextView name, TextView value) {
  if (name.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  table_.SetItem(name, value);
}

bool TVariableManager::Exists(TextView name) const {
  if (name.empty()) return false;
  ReadGuard guard(*this);
  return table_.Contains(name);
}

void TVariableManager::Remove(TextView name) {
  if (name.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  table_.Remove(name);
}

int TVariableManager::GetPairs(std::vector<Text>& list) const {
  list.clear();
  ReadGuard guard(*this);
  TStringHashTable::TPairEnumerator pairs(table_);
  while (pairs.MoveNext()) {
    list.push_back(pairs.Key());
    list.push_back(pairs.Value());
  }
  return static_cast<int>(list.size() / 2);
}

int TVariableManager::GetNames(std::vector<Text>& list) const {
  list.clear();
  ReadGuard guard(*this);
  TStringHashTable::TPairEnumerator pairs(table_);
  while (pairs.MoveNext()) list.push_back(pairs.Key());
  return static_cast<int>(list.size());
}

int64_t TVariableManager::Count() const {
  ReadGuard guard(*this);
  return table_.Count();
}

int TVariableManager::BucketCount() const {
  ReadGuard guard(*this);
  return table_.BucketCount();
}

Text TVariableManager::ExpandText(TextView text) const { return Expand(text, false); }
Text TVariableManager::ExpandTextQuoted(TextView text) const { return Expand(text, true); }

// Expansion reads the text as a stack of sources: the given text at the
// bottom and, above it, each inserted value that is still being scanned. The
// scan moves only forward, so everything already written to the result is
// final and each step costs only what it reads. A reference may begin in an
// inserted value and end in the text below it, exactly as if the value had
// been spliced into the text.
//
// A reference to a variable whose value is still being expanded (a variable
// that refers to itself, directly or through others) is left as written;
// without that rule such values would expand forever. A value counts as
// being expanded until everything inserted from it has been scanned too, so
// a reference at the very end of a value (A = "$B$", B = "$A$") cannot start
// the cycle again. Each name is thus on the stack at most once.
namespace {

class ReferenceScanner {
 public:
  explicit ReferenceScanner(TextView text) : text_(text) {
    sources_.reserve(8);
    sources_.push_back({Text(), 0, Text()});
  }

  bool AtEnd() {
    DropFinished();
    return sources_.size() == 1 && sources_.front().position >= text_.size();
  }

  // Copies everything up to the next "$" into out; returns false when no "$"
  // remains (and everything was copied).
  bool CopyUntilDollar(Text& out) {
    while (!AtEnd()) {
      Source& top = sources_.back();
      const TextView text = View(top);
      const size_t dollar = text.find(u'$', top.position);
      if (dollar != TextView::npos) {
        out.append(text.substr(top.position, dollar - top.position));
        top.position = dollar;
        return true;
      }
      out.append(text.substr(top.position));
      top.position = text.size();
    }
    return false;
  }

  // At a "$": reads the name up to the next "$" across sources without
  // consuming anything. False when no closing "$" follows.
  bool PeekName(Text& name) const {
    name.clear();
    for (size_t level = sources_.size(); level-- > 0;) {
      const TextView text = View(sources_[level]);
      const size_t start = sources_[level].position + (level + 1 == sources_.size() ? 1 : 0);
      const size_t dollar = text.find(u'$', start);
      if (dollar != TextView::npos) {
        name.append(text.substr(start, dollar - start));
        return true;
      }
      name.append(text.substr(start));
    }
    return false;
  }

  // Consumes count code units across sources.
  void Skip(size_t count) {
    while (count > 0 && !AtEnd()) {
      Source& top = sources_.back();
      const size_t step = std::min(count, View(top).size() - top.position);
      top.position += step;
      count -= step;
    }
  }

  bool IsBeingExpanded(TextView name) const {
    for (const Source& source : sources_) {
      if (!source.name.empty() && EqualsIgnoreCase(source.name, name)) return true;
    }
    return false;
  }

  // The value is inserted at the current position. The sources below stay,
  // finished or not, until it has been scanned.
  void Push(Text value, Text name) { sources_.push_back({std::move(value), 0, std::move(name)}); }

  size_t Remaining() const {
    size_t total = 0;
    for (const Source& source : sources_) total += View(source).size() - source.position;
    return total;
  }

  void CopyRest(Text& out) {
    while (!AtEnd()) {
      Source& top = sources_.back();
      out.append(View(top).substr(top.position));
      top.position = View(top).size();
    }
  }

 private:
  struct Source {
    Text value;  // an inserted value; the bottom source scans the given text
    size_t position;
    Text name;   // the variable the value belongs to ("" for the given text)
  };

  TextView View(const Source& source) const { return &source == &sources_.front() ? text_ : TextView(source.value); }

  // Inserted values are dropped once scanned; the given text stays at the
  // bottom so that index 0 always means it.
  void DropFinished() {
    while (sources_.size() > 1 && sources_.back().position >= sources_.back().value.size()) sources_.pop_back();
  }

  TextView text_;
  std::vector<Source> sources_;
};

}  // namespace

Text TVariableManager::Expand(TextView text, bool quoted) const {
  if (text.find(u'$') == TextView::npos) return Text(text);
  Text result;
  result.reserve(text.size() + 16);
  // One lock for the whole expansion: the result reflects one state of the
  // store, and a parameter with several references pays for one lock.
  ReadGuard guard(*this);
  ReferenceScanner scanner(text);
  Text name;
  while (scanner.CopyUntilDollar(result)) {
    if (!scanner.PeekName(name)) break;  // an unterminated reference stays as written
    const Text* value = name.empty() || scanner.IsBeingExpanded(name) ? nullptr : table_.Find(name);
    const size_t quotes = quoted ? 2 : 0;
    if (!value || result.size() + scanner.Remaining() + value->size() + quotes > kMaxExpandedLength) {
      // The closing "$" may open the next reference.
      result.push_back(u'$');
      result.append(name);
      scanner.Skip(name.size() + 1);
      continue;
    }
    scanner.Skip(name.size() + 2);
    if (value->find(u'$') == Text::npos) {
      // Nothing in the value can start a reference: copy it straight to the
      // result instead of scanning it again.
      if (quoted) result.push_back(u'"');
      result.append(*value);
      if (quoted) result.push_back(u'"');
      continue;
    }
    scanner.Push(quoted ? u'"' + *value + u'"' : *value, name);
  }
  scanner.CopyRest(result);
  return result;
}

}  // namespace quorvex
