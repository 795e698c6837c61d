/*
 * Turns a switch string into 7-Zip handler properties. The text is split into tokens, each -m
 * token becomes a name and a value, and ApplySwitches converts the values as 7-Zip's command line
 * does and passes all of them to the handler's ISetProperties in one call. -ssw is kept as a flag
 * of its own.
 */
#include "archive/switches.h"

#include <cwctype>

namespace quorvex::archive {
namespace {

// Only text is folded, so lower must already be written in lower case.
bool EqualsAscii(std::wstring_view text, std::wstring_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::towlower(text[i]) != lower[i]) return false;
  return true;
}

// Quotes switch whitespace splitting off and are not kept. -m0="a b" becomes the single token
// -m0=a b, and "" alone becomes an empty token.
std::vector<std::wstring> SplitTokens(std::wstring_view text) {
  std::vector<std::wstring> tokens;
  std::wstring current;
  bool inToken = false;
  bool quoted = false;
  for (wchar_t c : text) {
    if (c == L'"') {
      quoted = !quoted;
      inToken = true;
    } else if (!quoted && (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n')) {
      if (inToken) tokens.push_back(current);
      current.clear();
      inToken = false;
    } else {
      current += c;
      inToken = true;
    }
  }
  if (inToken) tokens.push_back(current);
  return tokens;
}

// A value the way 7-Zip's command line converts it.
void ToVariant(std::wstring& name, const std::wstring& value, PROPVARIANT& variant) {
  PropVariantInit(&variant);
  if (value.empty()) {
    if (!name.empty() && (name.back() == L'+' || name.back() == L'-')) {
      variant.vt = VT_BOOL;
      variant.boolVal = name.back() == L'+' ? VARIANT_TRUE : VARIANT_FALSE;
      name.pop_back();
    }
    return;
  }
  bool numeric = value.size() <= 20;
  unsigned long long number = 0;
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') {
      numeric = false;
      break;
    }
    const unsigned long long next = number * 10 + static_cast<unsigned>(c - L'0');
    // Dividing back by 10 detects wraparound, so a 20-digit value above the 64-bit range falls
    // back to a string.
    if (next / 10 != number) numeric = false;
    number = next;
  }
  if (numeric && number <= 0xFFFFFFFFull) {
    variant.vt = VT_UI4;
    variant.ulVal = static_cast<ULONG>(number);
  } else if (numeric) {
    variant.vt = VT_UI8;
    variant.uhVal.QuadPart = number;
  } else {
    variant.vt = VT_BSTR;
    variant.bstrVal = SysAllocString(value.c_str());
  }
}

}  // namespace

bool ParseSwitches(std::wstring_view text, SwitchSet& switches, std::wstring& error) {
  for (const std::wstring& token : SplitTokens(text)) {
    if (EqualsAscii(token, L"-ssw")) {
      switches.shareForWriting = true;
      continue;
    }
    // Besides -ssw, only -m switches are known. "-mx" is the shortest form accepted; "-m=5" (empty
    // name) and "-mx=" (empty value) are malformed. Switches parsed before a failing token stay
    // appended.
    if (token.size() < 3 || token[0] != L'-' || std::towlower(token[1]) != L'm') {
      error = L"unknown switch " + token;
      return false;
    }
    const std::wstring body = token.substr(2);
    const size_t equals = body.find(L'=');
    std::wstring name = body.substr(0, equals);
    std::wstring value = equals == std::wstring::npos ? std::wstring() : body.substr(equals + 1);
    if (name.empty() || (equals != std::wstring::npos && value.empty())) {
      error = L"malformed switch " + token;
      return false;
    }
    switches.names.push_back(std::move(name));
    switches.values.push_back(std::move(value));
  }
  return true;
}

HRESULT ApplySwitches(IUnknown* handler, const SwitchSet& switches) {
  if (switches.names.empty()) return S_OK;
  CMyComPtr<ISetProperties> setter;
  handler->QueryInterface(IID_ISetProperties, reinterpret_cast<void**>(&setter));
  if (!setter) return E_INVALIDARG;
  const size_t count = switches.names.size();
  // The names are copied because ToVariant may strip a trailing +/- from them. Name pointers are
  // taken only after every conversion is done.
  std::vector<std::wstring> names = switches.names;
  std::vector<PROPVARIANT> values(count);
  std::vector<const wchar_t*> namePointers(count);
  for (size_t i = 0; i < count; ++i) ToVariant(names[i], switches.values[i], values[i]);
  for (size_t i = 0; i < count; ++i) namePointers[i] = names[i].c_str();
  HRESULT result = E_INVALIDARG;
  // An exception thrown by the handler is reported as E_INVALIDARG, and the variants are cleared
  // on every path.
  try {
    result = setter->SetProperties(namePointers.data(), values.data(), static_cast<UInt32>(count));
  } catch (...) {
  }
  for (PROPVARIANT& value : values) PropVariantClear(&value);
  return result;
}

}  // namespace quorvex::archive
