// The Box2D fingerprint, which decides whether the committed replays must play to the bit on this
// build or are proved afresh by the route search: the same every time on one build, another for
// any change to the physics it steps, and the decision follows it, never a record that does not
// read.

#include "harness/fingerprint/Box2dFingerprint.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace gx::harness {
namespace {

TEST(Box2dFingerprint, IsTheSameEveryTimeOnOneBuild) {
    const std::uint64_t first = box2dFingerprint();
    // Another world stepped in between leaves nothing behind that changes the next.
    FingerprintWorld other;
    other.gravity = -9.8f;
    box2dFingerprint(other);
    EXPECT_EQ(box2dFingerprint(), first);
    EXPECT_EQ(thisPhysicsBuild().thisBuild, first);
}

TEST(Box2dFingerprint, ChangesWithAnyChangeToThePhysicsItSteps) {
    // Each as small as a change of compiler or library would make: one step's length, a
    // hundredth of gravity, one iteration less.
    FingerprintWorld step, gravity, velocity, position;
    step.timeStep = 1.0f / 59.9f;
    gravity.gravity = -12.01f;
    velocity.velocityIterations = 7;
    position.positionIterations = 3;
    std::set<std::uint64_t> seen{box2dFingerprint()};
    for (const FingerprintWorld& world : {step, gravity, velocity, position})
        EXPECT_TRUE(seen.insert(box2dFingerprint(world)).second)
            << "the same fingerprint for another physics";
}

/// A fingerprint file holding `text`, in a folder of its own.
class RecordedFingerprint : public ::testing::Test {
protected:
    const std::filesystem::path folder = test::makeTempFolder("zorvane-fingerprint-");
    const std::filesystem::path file = folder / "box2d-fingerprint.txt";
    void TearDown() override { std::filesystem::remove_all(folder); }
    void record(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(RecordedFingerprint, TheDecisionFollowsTheFingerprint) {
    const std::string thisBuild = fingerprintText(box2dFingerprint());
    // As recorded on this build: exact play, and nothing to say.
    record("# recorded on this build\n\n" + thisBuild + "\r\n");
    PhysicsBuild build = comparePhysics(file);
    EXPECT_TRUE(build.sameAsRecorded());
    EXPECT_EQ(build.whyNotExact(), "");

    // Recorded on another build: the search instead, and the reason names both fingerprints.
    const std::string other = fingerprintText(box2dFingerprint() ^ 1);
    record(other + "\n");
    build = comparePhysics(file);
    EXPECT_FALSE(build.sameAsRecorded());
    const std::string why = build.whyNotExact();
    EXPECT_NE(why.find("Box2D computes differently"), std::string::npos) << why;
    EXPECT_NE(why.find(thisBuild), std::string::npos) << why;
    EXPECT_NE(why.find(other), std::string::npos) << why;

    // The same record, against a world that steps otherwise, as another build of Box2D would.
    record(thisBuild + "\n");
    FingerprintWorld otherStep;
    otherStep.timeStep = 1.0f / 59.9f;
    EXPECT_FALSE(comparePhysics(file, otherStep).sameAsRecorded());
}

TEST_F(RecordedFingerprint, ARecordThatDoesNotReadIsAnErrorNotAnotherBuild) {
    // Taken for another build, it would turn every drift into a search that hides it.
    const struct {
        const char* text; // null: no file
        const char* said;
    } cases[] = {
        {nullptr, ": cannot be read"},
        {"", ": holds no fingerprint"},
        {"# only a comment\n", ": holds no fingerprint"},
        {"0123456789abcde\n", ":1: not the one fingerprint"},
        {"0123456789abcdef0\n", ":1: not the one fingerprint"},
        {"0123456789abcdeg\n", ":1: not the one fingerprint"},
        {" 0123456789abcdef\n", ":1: not the one fingerprint"},
        {"0123456789abcdef\n# two\n0123456789abcdef\n", ":3: not the one fingerprint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        std::filesystem::remove(file);
        if (c.text)
            record(c.text);
        try {
            comparePhysics(file);
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(file.string() + c.said, 0), 0u) << message;
        }
    }
}

} // namespace
} // namespace gx::harness
