#pragma once
// Polls a condition that another thread will make true; false after the time limit, so that a
// broken worker fails the test instead of hanging it.
#include <chrono>
#include <thread>

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Gives another thread time to do what it must not do (move on while held).
inline void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
