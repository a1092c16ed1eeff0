// The event hub (event_hub.h): the kept events in a ring under one lock,
// each subscription a reader position into it. Wake functions are called
// outside the lock, so a wake that posts work to a server thread never
// waits for a publisher or a reader.
#include "events/event_hub.h"

#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace bridge {

namespace {

// Numbers published events, keeps the newest ones as ready stream text and lets each subscription
// read them at its own pace. Publish appends to the shared Core and wakes the subscriptions; the
// woken side then calls TakePending, which returns all that lies past its position and moves that
// position on. Core's lock guards the ring, the counter and every subscription's position and wake
// function. Subscriptions share ownership of Core, so they stay usable after the hub itself is
// gone.
struct KeptEvent {
  std::uint64_t id;
  std::string text;  // as written on the stream
};

std::string EventText(std::uint64_t id, const std::string& name, const std::string& data) {
  return "id: " + std::to_string(id) + "\nevent: " + name + "\ndata: " + data + "\n\n";
}

}  // namespace

class Subscription;

struct EventHub::Core {
  mutable std::mutex lock;
  std::deque<KeptEvent> kept;
  std::uint64_t lastId = 0;
  bool ended = false;
  // Plain pointers that own nothing: each subscription enters itself when built and takes itself
  // out when destroyed, both under the lock.
  std::vector<Subscription*> subscriptions;
};

class Subscription : public EventStream {
 public:
  Subscription(std::shared_ptr<EventHub::Core> core, std::uint64_t after)
      : core_(std::move(core)), after_(after) {
    std::lock_guard<std::mutex> guard(core_->lock);
    core_->subscriptions.push_back(this);
  }
  ~Subscription() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    auto& all = core_->subscriptions;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == this) {
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }

  std::string TakePending(bool* ended) override {
    std::lock_guard<std::mutex> guard(core_->lock);
    *ended = core_->ended;
    std::string text;
    // The first call returns text even when no event is pending; the line asks the client to wait
    // 2000 ms before it reconnects.
    if (first_) {
      first_ = false;
      text = "retry: 2000\n\n";
    }
    if (core_->kept.empty() || core_->kept.back().id <= after_) return text;
    const std::uint64_t oldest = core_->kept.front().id;
    // With position 10 and oldest kept event 20, events 11 to 19 are lost. The notice names 11 and
    // carries id 19, so a client that reconnects after it resumes at 20.
    if (after_ + 1 < oldest) {
      text += EventText(oldest - 1, "events-lost", "{\"firstLost\":" + std::to_string(after_ + 1) + "}");
    }
    for (const KeptEvent& event : core_->kept) {
      if (event.id > after_) text += event.text;
    }
    after_ = core_->kept.back().id;
    return text;
  }

  void SetWake(std::function<void()> wake) override {
    std::lock_guard<std::mutex> guard(core_->lock);
    wake_ = std::move(wake);
  }

  // Called with the core's lock held.
  const std::function<void()>& Wake() const { return wake_; }

 private:
  std::shared_ptr<EventHub::Core> core_;
  std::uint64_t after_;
  bool first_ = true;
  std::function<void()> wake_;
};

namespace {

// Copies the wake functions under the lock and calls the copies after releasing it, so a
// subscription may vanish in between. The caller's lock is no longer held on return.
void WakeAll(EventHub::Core& core, std::unique_lock<std::mutex>& held) {
  std::vector<std::function<void()>> wakes;
  for (Subscription* subscription : core.subscriptions) {
    if (subscription->Wake()) wakes.push_back(subscription->Wake());
  }
  held.unlock();
  for (const auto& wake : wakes) wake();
}

}  // namespace

EventHub::EventHub() : core_(std::make_shared<Core>()) {}
EventHub::~EventHub() { EndStreams(); }

void EventHub::Publish(const std::string& name, const std::string& data) {
  std::unique_lock<std::mutex> held(core_->lock);
  const std::uint64_t id = ++core_->lastId;
  core_->kept.push_back(KeptEvent{id, EventText(id, name, data)});
  if (core_->kept.size() > kKeptEvents) core_->kept.pop_front();
  WakeAll(*core_, held);
}

std::uint64_t EventHub::LastId() const {
  std::lock_guard<std::mutex> guard(core_->lock);
  return core_->lastId;
}

std::shared_ptr<EventStream> EventHub::Subscribe(std::uint64_t after) {
  std::uint64_t from = after;
  {
    std::lock_guard<std::mutex> guard(core_->lock);
    // Without this, a client that asks for 900 when the newest id is 40 would get nothing until
    // the numbering passed 900.
    if (from > core_->lastId) from = core_->lastId;
  }
  return std::make_shared<Subscription>(core_, from);
}

// An event published between the two calls is still delivered, since its number is above the one
// read here.
std::shared_ptr<EventStream> EventHub::SubscribeFromNow() { return Subscribe(LastId()); }

void EventHub::EndStreams() {
  std::unique_lock<std::mutex> held(core_->lock);
  core_->ended = true;
  WakeAll(*core_, held);
}

}  // namespace bridge
