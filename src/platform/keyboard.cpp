#include "keyboard.h"

namespace plat {

std::string Keyboard::pollKey() {
  bool none = keys_.empty();
  if (pump) pump(none);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

char Keyboard::waitForKey() {
  if (pendingScan_) {
    char c = pendingScan_;
    pendingScan_ = 0;
    return c;
  }
  for (;;) {
    std::string key = pollKey();
    if (key.empty()) continue;
    if (key.size() == 2) pendingScan_ = key[1];
    return key[0];
  }
}

void Keyboard::flushKeys() {
  for (int i = 0; i < 32; ++i) pollKey();
}

void Keyboard::push(std::string key) {
  if (!key.empty()) keys_.push_back(std::move(key));
}

}  // namespace plat
