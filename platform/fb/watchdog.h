#pragma once
// Internal to the database layer: the process's call watchdog (see kCallWaitLimit).

#include <memory>

namespace qv::fb::detail {

struct AttachmentState;

// Watches the calls made on `state` for as long as it lives.
void watchCalls(const std::shared_ptr<AttachmentState>& state);

}  // namespace qv::fb::detail
