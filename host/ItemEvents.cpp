/*
 * Registers the static Listen with the item, with this object as the context, and passes each
 * event on to the subscribers in the order they subscribed.
 */
#include "ItemEvents.h"

namespace host {

ItemEvents::ItemEvents(TodayItem& item) : item_(item) {
    if (item_.GetAutomation().Available()) {
        item_.GetAutomation().setListener(item_.Window(), &ItemEvents::Listen, this);
    }
}

ItemEvents::~ItemEvents() {
    // The listener is cleared only while the item's window still exists; a destroyed window has no
    // listener left to remove.
    if (item_.GetAutomation().Available() && item_.Window() != nullptr && IsWindow(item_.Window())) {
        item_.GetAutomation().setListener(item_.Window(), nullptr, nullptr);
    }
}

void ItemEvents::Subscribe(Subscriber subscriber) { subscribers_.push_back(std::move(subscriber)); }

void ItemEvents::Listen(void* context, const TodayItemEvent* event) {
    if (context == nullptr || event == nullptr) {
        return;
    }
    for (const Subscriber& s : static_cast<ItemEvents*>(context)->subscribers_) {
        s(*event);
    }
}

}  // namespace host
