// Fans the one listener an item accepts (TodayItemSetListener) out to the host's parts that
// want to hear of track starts and of the end of the playlist (the headless autoplay, the
// desktop's media controls). UI thread only.
#pragma once

#include <functional>
#include <vector>

#include "TodayItem.h"

namespace host {

class ItemEvents {
public:
    // Called from inside the item's handling: record what is needed, call nothing of the item.
    using Subscriber = std::function<void(const TodayItemEvent&)>;

    // Installs the listener on an automated item; removes it again when destroyed. The item
    // must outlive this object.
    explicit ItemEvents(TodayItem& item);
    ~ItemEvents();
    ItemEvents(const ItemEvents&) = delete;
    ItemEvents& operator=(const ItemEvents&) = delete;

    void Subscribe(Subscriber subscriber);

private:
    static void Listen(void* context, const TodayItemEvent* event);

    TodayItem& item_;
    std::vector<Subscriber> subscribers_;
};

}  // namespace host
