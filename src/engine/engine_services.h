// The services other subsystems lend the engine, found by their interface
// type: the command library's machine (CommandSystem), the registry, the
// progress display, the install engine's log, the wizard's waiting display,
// and every later subsystem's interface. The start-up sequence provides the
// real ones, tests provide doubles; handlers and the runner reach all of them
// the same way, through the engine they are given.
//
// An interface is declared by the layer that uses it and implemented by the
// layer above that provides it, so no folder includes one above it.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/engine_error.h"
#include "platform/text.h"

namespace quorvex {

class EngineServices {
 public:
  // Makes service the provider of Service (replacing an earlier one); null
  // withdraws it.
  template <class Service>
  void Provide(Service* service) {
    const Key key = KeyOf<Service>();
    std::erase_if(entries_, [key](const Entry& entry) { return entry.first == key; });
    if (service != nullptr) entries_.emplace_back(key, static_cast<void*>(service));
  }

  // The provider of Service, or null when nobody provides it.
  template <class Service>
  Service* Find() const {
    const Key key = KeyOf<Service>();
    for (const Entry& entry : entries_) {
      if (entry.first == key) return static_cast<Service*>(entry.second);
    }
    return nullptr;
  }

  // The provider of Service; an internal fault (a runtime error naming what)
  // when nobody provides it.
  template <class Service>
  Service& Require(TextView what) const {
    if (Service* service = Find<Service>()) return *service;
    throw EEngineError(Text(u"No ") + Text(what) + u" is available to this engine");
  }

 private:
  using Key = const void*;
  using Entry = std::pair<Key, void*>;

  // One address per interface type: the static of an inline template is one
  // object across the whole program.
  template <class Service>
  static Key KeyOf() {
    static const char key = 0;
    return &key;
  }

  std::vector<Entry> entries_;
};

// Provides a service for as long as it lives, and withdraws it (putting back
// what was provided before) on every path out.
template <class Service>
class ProvidedService {
 public:
  ProvidedService(EngineServices& services, Service* service)
      : services_(services), previous_(services.Find<Service>()) {
    services_.Provide<Service>(service);
  }
  ~ProvidedService() { services_.Provide<Service>(previous_); }
  ProvidedService(const ProvidedService&) = delete;
  ProvidedService& operator=(const ProvidedService&) = delete;

 private:
  EngineServices& services_;
  Service* previous_;
};

}  // namespace quorvex
