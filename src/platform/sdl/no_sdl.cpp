// Stands in for the SDL backend in builds without SDL: only the headless backend can run.
#include "platform/errors.h"
#include "platform/machine.h"

namespace plat {

std::unique_ptr<Backend> makeSdlBackend(const std::string& /*title*/) {
  throw ServiceError("screen", "built without SDL");
}

}  // namespace plat
