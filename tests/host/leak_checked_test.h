// A test fixture that starts every decoder test from fresh host stand-ins and
// fails the test when it leaves decoding tables allocated.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include "tests/support/host_core.h"

class LeakCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_init();
    host_fail_allocation(-1);
    live_before_ = host_live_blocks;
  }
  void TearDown() override { EXPECT_EQ(host_live_blocks, live_before_) << "tables leaked"; }

  int32_t live_before_ = 0;
};
