// Variable look-ups and expansion of typical parameters, against a
// std::unordered_map with a case-insensitive hash (no lock) in the same run.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "bench_harness.h"
#include "engine/variable_manager.h"

namespace quorvex {
namespace {

struct CaseInsensitiveHash {
  // Hash and equality both ignore case, and they must agree: keys that compare equal have to hash
  // the same, or a differently cased look-up would land in another bucket.
  size_t operator()(const Text& key) const { return static_cast<size_t>(FastHashIgnoreCase(key)); }
};
struct CaseInsensitiveEqual {
  bool operator()(const Text& left, const Text& right) const { return EqualsIgnoreCase(left, right); }
};
using BaselineMap = std::unordered_map<Text, Text, CaseInsensitiveHash, CaseInsensitiveEqual>;

// The straightforward expansion over the baseline map: each reference
// replaced once, inserted values not scanned again.
Text BaselineExpand(const BaselineMap& map, TextView text) {
  Text result;
  size_t position = 0;
  for (;;) {
    // With no opening $, close is set to npos as well, so the single check below ends the loop.
    const size_t open = text.find(u'$', position);
    const size_t close = open == TextView::npos ? open : text.find(u'$', open + 1);
    // A $ with no closing $ after it leaves the rest of the text literal.
    if (close == TextView::npos) break;
    const auto found = map.find(Text(text.substr(open + 1, close - open - 1)));
    result.append(text.substr(position, open - position));
    if (found != map.end()) {
      result.append(found->second);
      position = close + 1;
    } else {
      // For an unknown name only the opening $ is kept, and scanning resumes right after it, so
      // its closing $ can open the next reference. For example, "$X$A$" with A = 1 and X undefined
      // gives "$X1".
      result.push_back(u'$');
      position = open + 1;
    }
  }
  result.append(text.substr(position));
  return result;
}

}  // namespace
}  // namespace quorvex

int main() {
  using namespace quorvex;
  // About the number of variables a wizard setup holds at run time.
  static const char16_t* engineNames[] = {u"TARGETDIR", u"PROGRAMFILES", u"TITLE", u"PRODUCTNAME", u"VERSION",
                                          u"SUPPORTDIR", u"WINDIR", u"SILENT", u"LANGUAGE", u"COMPANY"};
  TVariableManager store;
  BaselineMap baseline;
  std::vector<Text> names;
  // The store and the baseline map receive the same 400 names and values.
  for (int i = 0; i < 400; ++i) {
    // The first ten names are the engine names; the rest run from USER_VARIABLE_10 to
    // USER_VARIABLE_399.
    const Text name = i < 10 ? Text(engineNames[i]) : u"USER_VARIABLE_" + IntToText(i);
    const Text value = u"C:\\Program Files\\Value " + IntToText(i) + u"\\";
    store.SetItem(name, value);
    baseline.emplace(name, value);
    // Every third name is looked up in lower case, so i = 0 asks for "targetdir", and both stores
    // have to fold case.
    names.push_back(i % 3 == 0 ? LowerText(name) : name);
  }

  // next is shared by all four measurements and keeps counting, while the modulo keeps each index
  // in range.
  size_t next = 0;
  const bench::Figure mapLookup = bench::Measure([&] {
    const auto found = baseline.find(names[next++ % names.size()]);
    Text value = found == baseline.end() ? Text() : found->second;
    bench::KeepAlive(value);
  });
  const bench::Figure storeLookup = bench::Measure([&] {
    Text value = store.GetItem(names[next++ % names.size()]);
    bench::KeepAlive(value);
  });
  bench::Report("lookup: unordered_map, case-insensitive (baseline)", mapLookup);
  bench::Report("lookup: TVariableManager::GetItem (locked)", storeLookup, &mapLookup);

  // The list has a mixed-case reference ($TargetDir$), an undefined one and a text with no
  // references, so the matched and unmatched paths and the no-reference case are all expanded.
  static const char16_t* parameters[] = {u"$TARGETDIR$bin\\$PRODUCTNAME$.exe",
                                         u"Installing $TITLE$ $VERSION$ into $TargetDir$ ...",
                                         u"HKEY_LOCAL_MACHINE\\Software\\$COMPANY$\\$TITLE$", u"no references at all",
                                         u"$SILENT$", u"$UNDEFINED$ stays, $LANGUAGE$ expands"};
  const bench::Figure mapExpand = bench::Measure([&] {
    Text value = BaselineExpand(baseline, parameters[next++ % 6]);
    bench::KeepAlive(value);
  });
  const bench::Figure storeExpand = bench::Measure([&] {
    Text value = store.ExpandText(parameters[next++ % 6]);
    bench::KeepAlive(value);
  });
  bench::Report("expand: unordered_map, single pass (baseline)", mapExpand);
  bench::Report("expand: TVariableManager::ExpandText", storeExpand, &mapExpand);
  return 0;
}
