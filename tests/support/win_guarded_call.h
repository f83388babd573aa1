// Runs a core routine under a recovery point of the test's own while the box
// watcher answers the boxes it shows.
#pragma once
#include <windows.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/recovery.h"
#include "inflate/inflate.h"
#include "tests/support/win_engine_state.h"
#include "tests/support/win_message_box.h"

// Expands the message table once, as start-up does.
inline void load_messages() {
  engine_resources_ready();
}

struct guarded_outcome {
  int code;                        // 0 when the call returned, else the recovery code
  std::vector<std::string> boxes;  // texts of the boxes shown, in order
  std::vector<std::string> looks;  // how each of them looked (see box_look)
};

inline guarded_outcome guarded_call(const std::function<void()> &call,
                                    const std::vector<int> &answers = {IDOK}) {
  load_messages();
  box_watch_start(answers);
  jmp_buf *const outer = recovery_point;
  jmp_buf point;
  recovery_point = &point;
  int code = 0;
  if (setjmp(point) == 0) {
    call();
  } else {
    code = recovery_code;
  }
  // The point dies with this frame: the one before it is active again.
  recovery_point = outer;
  guarded_outcome outcome{code, box_watch_stop(), {}};
  outcome.looks = box_watch_looks();
  return outcome;
}
