#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// A call that blocks for good would hang the whole test run; while a watchdog lives, it ends the run after `limit`
// with the case named instead.
class TWatchdog {
public:
    TWatchdog(std::string what, std::chrono::seconds limit)
        : what_(std::move(what)), limit_(limit), thread_([this] { Watch(); }) {}
    ~TWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, limit_, [this] { return done_; })) {
            std::fprintf(stderr, "blocked for good: %s\n", what_.c_str());
            std::_Exit(1);
        }
    }

    std::string what_;
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};
