// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failures of the machine services and the request to end the program.
#include <stdexcept>
#include <string>

namespace plat {

// Raised by any failing service: which service failed and why.
class ServiceError : public std::runtime_error {
 public:
  ServiceError(std::string service, std::string reason)
      : std::runtime_error(service + ": " + reason),
        service_(std::move(service)),
        reason_(std::move(reason)) {}
  const std::string& service() const { return service_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string service_;
  std::string reason_;
};

// The program cannot run where it was started (no display for its window): it ends with this
// message and status 1 at once, since no screen can show an error.
class CannotRun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ends the program with an exit status: thrown by "end program", by closing the window and by
// the script runner. Caught at the top of main; destructors close the files on the way out.
struct ProgramExit {
  int status = 0;
};

}  // namespace plat
