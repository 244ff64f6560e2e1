/*
 * Checks the standalone crash log. `Prepare` fixes the report's path and `WriteReport` writes a
 * report for a given signal. `Install` sets up handlers, so that a real signal writes the report
 * and the process still dies on that signal. Reports have a timestamp header, an operating-system
 * line, one frame per line and a closing line naming the signal, all with CR LF breaks. Death
 * tests run in a child process through `EXPECT_EXIT`, and the parent reads the file the child
 * left.
 */
#include "standalone/CrashLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <regex>
#include <thread>
#include <vector>

namespace
{
struct CrashLogFixture : ::testing::Test
{
    // Only gives a unique path. The report goes into folders below it that do not exist yet, so
    // the writer must create them.
    juce::TemporaryFile folder { "klavex-crash" };
    // Folders that do not exist yet, as on a first start that crashed early.
    juce::File log = folder.getFile().getChildFile ("Orvanta").getChildFile ("Klavex").getChildFile ("CrashLog.txt");

    // Removes the whole tree the report created.
    ~CrashLogFixture() override { folder.getFile().deleteRecursively(); }

    std::string Read() const { return log.loadFileAsString().toStdString(); }
};

// Same format as the report's header, to compare the first line against.
juce::String Now() { return juce::Time::getCurrentTime().toString (true, true, true, true); }

// Recurses until the stack is used up (the volatile depth keeps the compiler from seeing it).
volatile int recursionLimit = -1;
// Never meets the limit of -1 counting up from 0, so the stack runs out first, 512 bytes a frame
// or more.
int Recurse (int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char> (depth);
    if (depth == recursionLimit)
        return frame[0];
    // The addition after the call keeps it from being a tail call, so every level holds a frame.
    return Recurse (depth + 1) + frame[0];
}

// Occurrences of `part` in `text`.
int Count (const juce::String& text, const juce::String& part)
{
    int count = 0;
    // Searching again from one past each match counts overlapping matches: "aa" in "aaa" counts 2.
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
        ++count;
    return count;
}
} // namespace

TEST_F (CrashLogFixture, ReportHasHeaderFramesAndClosingLineWithWindowsLineBreaks)
{
    QelStandalone::CrashLog::Prepare (log);
    const auto before = Now();
    QelStandalone::CrashLog::WriteReport (SIGSEGV);
    const auto after = Now();

    ASSERT_TRUE (log.existsAsFile());
    const auto text = Read();

    const auto firstLine = text.substr (0, text.find ("\r\n"));
    // Timestamps are taken before and after the write, since the second may change in between.
    EXPECT_TRUE (firstLine == "Stack trace recorded on " + before.toStdString()
                 || firstLine == "Stack trace recorded on " + after.toStdString())
        << firstLine;
    EXPECT_TRUE (std::regex_match (firstLine, std::regex ("Stack trace recorded on \\d{1,2} [A-Z][a-z]{2} \\d{4} \\d{1,2}:\\d\\d:\\d\\d")));

    const std::string system = "\r\nOperating system: " + juce::SystemStats::getOperatingSystemName().toStdString() + "\r\n\r\n";
    ASSERT_NE (text.find (system), std::string::npos);

    // Frames: one per line ending in CR LF, then the blank lines and the closing line.
    const std::string closing = "The program ended on signal 11: SIGSEGV (segmentation fault)\r\n";
    const auto framesStart = text.find (system) + system.size();
    // 4 is the two CR LF pairs of the blank lines before the closing line.
    ASSERT_GE (text.size(), framesStart + closing.size() + 4);
    const auto framesEnd = text.size() - closing.size() - 4;
    EXPECT_EQ (text.substr (framesEnd), "\r\n\r\n" + closing);
    // Split at LF: each frame keeps its CR, and the empty last token shows the section ends in a
    // break.
    const auto frames = juce::StringArray::fromTokens (juce::String (text.substr (framesStart, framesEnd - framesStart)), "\n", "");
    EXPECT_TRUE (frames[frames.size() - 1].isEmpty()) << "the last frame ends with a line break";
    EXPECT_GE (frames.size() - 1, 3);
    // Between 3 and 128 frames, not counting the empty last token.
    EXPECT_LE (frames.size() - 1, 128);
    EXPECT_TRUE (frames[0].contains ("klavex_standalone_tests")) << frames[0];

    // Fails on any LF not preceded by CR.
    EXPECT_FALSE (std::regex_search (text, std::regex ("[^\r]\n"))) << "every line break is CR LF";
}

TEST_F (CrashLogFixture, SecondCrashReplacesTheFirstReport)
{
    QelStandalone::CrashLog::Prepare (log);
    QelStandalone::CrashLog::WriteReport (SIGABRT);
    // A second write for another signal must replace the first report, not append to it.
    QelStandalone::CrashLog::WriteReport (SIGFPE);

    const auto text = juce::String (Read());
    EXPECT_EQ (text.indexOf ("Stack trace recorded on"), 0);
    EXPECT_EQ (text.lastIndexOf ("Stack trace recorded on"), 0);
    EXPECT_TRUE (text.contains ("SIGFPE"));
    EXPECT_FALSE (text.contains ("SIGABRT"));
    // Only the report remains in its folder, with no temporary or backup file left.
    EXPECT_EQ (log.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "nothing but the report is left beside it";
}

TEST_F (CrashLogFixture, CrashWritesTheReportAndStillEndsOnItsSignal)
{
    EXPECT_EXIT (
        {
            QelStandalone::CrashLog::Install (log);
            std::raise (SIGSEGV);
        },
        ::testing::KilledBySignal (SIGSEGV), "");

    // Read in the parent after the child died; the handler wrote the report before the signal
    // ended it.
    EXPECT_NE (juce::String (Read()).indexOf ("The program ended on signal 11"), -1);
}

// A stack overflow leaves a report: the handler runs on a stack of its own.
TEST_F (CrashLogFixture, StackOverflowIsReported)
{
    EXPECT_EXIT (
        {
            QelStandalone::CrashLog::Install (log);
            std::exit (Recurse (0));
        },
        ::testing::KilledBySignal (SIGSEGV), "");

    EXPECT_NE (juce::String (Read()).indexOf ("The program ended on signal 11"), -1) << Read();
}

// Threads crashing at the same moment: one report, written by one of them, whole.
TEST_F (CrashLogFixture, ThreadsCrashingTogetherLeaveOneWholeReport)
{
    // Repeated, since crashes this close together need not collide in every run.
    for (int round = 0; round < 5; ++round)
    {
        // Deleted so each round checks only its own report.
        log.deleteFile();
        EXPECT_EXIT (
            {
                QelStandalone::CrashLog::Install (log);
                std::atomic<bool> go { false };
                std::vector<std::thread> threads;
                for (int i = 0; i < 8; ++i)
                    threads.emplace_back ([&go]
                    {
                        // Spins until released, so all eight threads raise at nearly the same
                        // moment.
                        while (! go.load())
                        {
                        }
                        std::raise (SIGSEGV);
                    });
                go = true;
                for (auto& thread : threads)
                    thread.join();
                std::exit (0);
            },
            ::testing::KilledBySignal (SIGSEGV), "");

        const juce::String text (Read());
        SCOPED_TRACE (text);
        EXPECT_TRUE (text.startsWith ("Stack trace recorded on "));
        // Exactly one header, OS line and closing line: no second report and no interleaved text.
        EXPECT_EQ (Count (text, "Stack trace recorded on "), 1);
        EXPECT_EQ (Count (text, "Operating system: "), 1);
        EXPECT_EQ (Count (text, "The program ended on signal"), 1);
        EXPECT_TRUE (text.endsWith ("The program ended on signal 11: SIGSEGV (segmentation fault)\r\n"));
    }
}
