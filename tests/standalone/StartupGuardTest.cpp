/*
 * Checks StartupGuard's crash detection. Begin writes a marker file and Finish removes it. A later
 * Begin returns true when an earlier start left its marker behind without finishing.
 */
#include "standalone/StartupGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
struct StartupGuardFixture : ::testing::Test
{
    juce::TemporaryFile folder { "klavex-start" };
    juce::File marker = folder.getFile().getChildFile ("Klavex").getChildFile ("Klavex.starting");

    ~StartupGuardFixture() override
    {
        // Finish runs first so that a failing test does not leave its start open for the next
        // test.
        QelStandalone::StartupGuard::Finish();
        folder.getFile().deleteRecursively();
    }
};
} // namespace

using namespace QelStandalone;

TEST_F (StartupGuardFixture, FinishedStartsLeaveNothingBehind)
{
    for (int start = 0; start < 2; ++start)
    {
        EXPECT_FALSE (StartupGuard::Begin (marker)) << start;
        EXPECT_TRUE (marker.existsAsFile()) << "the start is marked while it lasts";
        StartupGuard::Finish();
        EXPECT_FALSE (marker.exists());
    }
}

TEST_F (StartupGuardFixture, AStartThatEndedBeforeItWasOverIsToldOnce)
{
    // The death test runs in a child process. _Exit ends it without Finish or destructors, which
    // leaves the marker behind.
    EXPECT_EXIT (
        {
            StartupGuard::Begin (marker);
            std::_Exit (3); // a crash while the files are read
        },
        ::testing::ExitedWithCode (3), "");

    EXPECT_TRUE (StartupGuard::Begin (marker));
    StartupGuard::Finish();
    EXPECT_FALSE (StartupGuard::Begin (marker)) << "the start after it finished";
}

TEST_F (StartupGuardFixture, AnotherCopyStartingMeanwhileIsNoCrash)
{
    // Another copy in the middle of its start: its marker written and locked.
    ASSERT_TRUE (marker.getParentDirectory().createDirectory());
    ASSERT_TRUE (marker.replaceWithText ("starting\n"));
    const int other = ::open (marker.getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_GE (other, 0);
    // An exclusive flock held on another descriptor marks a start still in progress, which Begin
    // must not report as a crash.
    ASSERT_EQ (::flock (other, LOCK_EX | LOCK_NB), 0);

    EXPECT_FALSE (StartupGuard::Begin (marker));
    ::close (other);
}
