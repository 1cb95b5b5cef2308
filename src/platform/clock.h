/*
 * Puts the current date behind an interface, so that callers work alike with the system's day or a
 * fixed one.
 */
#pragma once

namespace lum {

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() = 0;
};

class SystemClock : public Clock {
 public:
  Date today() override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(Date date) : date_(date) {}
  Date today() override { return date_; }

 private:
  Date date_;
};

}  // namespace lum
