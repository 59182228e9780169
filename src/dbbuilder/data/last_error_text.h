// The last error message of a data-layer module, set and read from any thread (the workers
// and the window both report through it).
#pragma once

#include <mutex>
#include <string>

class LastErrorText {
 public:
  void Set(const std::u16string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    text_ = text;
  }
  std::u16string Get() const {
    std::lock_guard<std::mutex> guard(lock_);
    return text_;
  }

 private:
  mutable std::mutex lock_;
  std::u16string text_;
};
