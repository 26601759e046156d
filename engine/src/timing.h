// When accumulated frame time counts as having reached a due time.
#pragma once

namespace fz::detail {

// Frame times add up in float, so 6 frames of 1/60 s can land a hair short of
// 0.1 s; a due time within a few millionths (growing slowly with its length)
// counts as reached rather than slipping a whole frame.
inline bool timeReached(float elapsed, float due) { return elapsed >= due - (1e-6f + due * 4e-6f); }

}  // namespace fz::detail
