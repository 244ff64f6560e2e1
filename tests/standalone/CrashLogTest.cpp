#include "standalone/CrashLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>

namespace
{
struct CrashLogFixture : ::testing::Test
{
    juce::TemporaryFile folder { "klavex-crash" };
    // Folders that do not exist yet, as on a first start that crashed early.
    juce::File log = folder.getFile().getChildFile ("Orvanta").getChildFile ("Klavex").getChildFile ("CrashLog.txt");

    ~CrashLogFixture() override { folder.getFile().deleteRecursively(); }

    std::string Read() const { return log.loadFileAsString().toStdString(); }
};

juce::String Now() { return juce::Time::getCurrentTime().toString (true, true, true, true); }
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
    EXPECT_TRUE (firstLine == "Stack trace recorded on " + before.toStdString()
                 || firstLine == "Stack trace recorded on " + after.toStdString())
        << firstLine;
    EXPECT_TRUE (std::regex_match (firstLine, std::regex ("Stack trace recorded on \\d{1,2} [A-Z][a-z]{2} \\d{4} \\d{1,2}:\\d\\d:\\d\\d")));

    const std::string system = "\r\nOperating system: " + juce::SystemStats::getOperatingSystemName().toStdString() + "\r\n\r\n";
    ASSERT_NE (text.find (system), std::string::npos);

    // Frames: one per line ending in CR LF, then the blank lines and the closing line.
    const std::string closing = "The program ended on signal 11: SIGSEGV (segmentation fault)\r\n";
    const auto framesStart = text.find (system) + system.size();
    ASSERT_GE (text.size(), framesStart + closing.size() + 4);
    const auto framesEnd = text.size() - closing.size() - 4;
    EXPECT_EQ (text.substr (framesEnd), "\r\n\r\n" + closing);
    const auto frames = juce::StringArray::fromTokens (juce::String (text.substr (framesStart, framesEnd - framesStart)), "\n", "");
    EXPECT_TRUE (frames[frames.size() - 1].isEmpty()) << "the last frame ends with a line break";
    EXPECT_GE (frames.size() - 1, 3);
    EXPECT_LE (frames.size() - 1, 128);
    EXPECT_TRUE (frames[0].contains ("klavex_standalone_tests")) << frames[0];

    EXPECT_FALSE (std::regex_search (text, std::regex ("[^\r]\n"))) << "every line break is CR LF";
}

TEST_F (CrashLogFixture, SecondCrashReplacesTheFirstReport)
{
    QelStandalone::CrashLog::Prepare (log);
    QelStandalone::CrashLog::WriteReport (SIGABRT);
    QelStandalone::CrashLog::WriteReport (SIGFPE);

    const auto text = juce::String (Read());
    EXPECT_EQ (text.indexOf ("Stack trace recorded on"), 0);
    EXPECT_EQ (text.lastIndexOf ("Stack trace recorded on"), 0);
    EXPECT_TRUE (text.contains ("SIGFPE"));
    EXPECT_FALSE (text.contains ("SIGABRT"));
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

    EXPECT_NE (juce::String (Read()).indexOf ("The program ended on signal 11"), -1);
}
