#include "Instructions.hpp"

#include <valgrind/callgrind.h>

namespace bench::instructions {

namespace {

bool isUnderValgrind() {
    return RUNNING_ON_VALGRIND != 0;
}

const bool underValgrind = isUnderValgrind();
// Callgrind only toggles its collection: whether it is on is kept here.
bool counting = false;

} // namespace

void start() {
    if (underValgrind && !counting) {
        counting = true;
        CALLGRIND_TOGGLE_COLLECT;
    }
}

void stop() {
    if (underValgrind && counting) {
        CALLGRIND_TOGGLE_COLLECT;
        counting = false;
    }
}

void discard() {
    if (underValgrind)
        CALLGRIND_ZERO_STATS;
}

void dump(const std::string& name, long frames) {
    if (!underValgrind)
        return;
    // The request reads the name after the statement that passes it: keep it alive.
    const std::string label = name + " frames=" + std::to_string(frames);
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

} // namespace bench::instructions
