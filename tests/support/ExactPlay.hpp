#pragma once

// For the tests that hold only where the committed replays play to the bit: where this build's
// Box2D computes differently from the one they were recorded on (its fingerprint differs, see
// harness/fingerprint/), a route played frame for frame goes elsewhere, and such a test is
// skipped, saying why. Where the fingerprint matches, it runs and fails on any drift.

#include "harness/fingerprint/Box2dFingerprint.hpp"

#include <gtest/gtest.h>

/// Skips the calling test where the committed replays cannot play exactly, with the reason.
#define ZORVANE_SKIP_UNLESS_EXACT_PLAY()                                                           \
    do {                                                                                           \
        if (!gx::harness::replaysPlayExactly())                                                    \
            GTEST_SKIP() << gx::harness::thisPhysicsBuild().whyNotExact();                         \
    } while (false)
