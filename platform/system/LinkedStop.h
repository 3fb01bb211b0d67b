#pragma once

#include <stop_token>

namespace trekvoz::platform {

// A stop of one's own that also comes with another's: a part of a run that may end itself
// (its owner going, a card that lost data) and ends with the run all the same.
class LinkedStop final {
  public:
    explicit LinkedStop(const std::stop_token& outer) : link_(outer, Request{&source_}) {}
    LinkedStop(const LinkedStop&) = delete;
    LinkedStop& operator=(const LinkedStop&) = delete;

    void request_stop() { source_.request_stop(); }
    bool stop_requested() const { return source_.stop_requested(); }
    std::stop_token token() const { return source_.get_token(); }

  private:
    struct Request {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };

    std::stop_source source_;
    std::stop_callback<Request> link_;  // after the source: it may stop it at once
};

}  // namespace trekvoz::platform
