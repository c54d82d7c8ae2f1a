#pragma once
// The keyboard buffer. Keys are strings: one character, or NUL + scan character for cursor and
// function keys.
#include <deque>
#include <functional>
#include <string>

namespace plat {

class Keyboard {
 public:
  // Called on every poll; `empty` tells that no key was waiting (time may pass then).
  std::function<void(bool empty)> pump;

  std::string pollKey();
  // One character; a two-character key gives NUL now and its scan character on the next call.
  char waitForKey();
  void flushKeys();

  // Backends and scripts put keys here.
  void push(std::string key);
  bool empty() const { return keys_.empty() && !pendingScan_; }
  size_t waiting() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
  char pendingScan_ = 0;
};

// Scan characters of the two-character keys.
namespace scan {
constexpr char up = 'H', down = 'P', left = 'K', right = 'M';
constexpr char f1 = ';';  // F2..F10 follow in order: < = > ? @ A B C D
}  // namespace scan
inline std::string cursorKey(char scanChar) {
  return std::string{'\0', scanChar};
}

}  // namespace plat
