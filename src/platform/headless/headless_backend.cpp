#include "headless_backend.h"

#include <cmath>
#include <vector>

#include "platform/machine.h"

namespace plat {

namespace {

class HeadlessBackend : public Backend {
 public:
  void attach(Machine& machine) override { machine_ = &machine; }
  double elapsed() override { return double(steps_) * headlessTimeStep; }
  void pump(bool idle) override {
    if (!idle) return;
    ++steps_;
    // Play the audio that this much time holds, so the speaker's queue moves on in step.
    int64_t due = int64_t(std::llround(elapsed() * audioRate));
    if (due > rendered_) {
      buffer_.resize(size_t(due - rendered_));
      machine_->mixer.render(buffer_.data(), buffer_.size());
      rendered_ = due;
    }
  }
  bool realTime() const override { return false; }

 private:
  Machine* machine_ = nullptr;
  int64_t steps_ = 0;  // counted in whole steps so time is exact
  int64_t rendered_ = 0;
  std::vector<int16_t> buffer_;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace plat
