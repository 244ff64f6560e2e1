/*
 * Tests the modal dialog box the editor shows. They cover each mode's buttons, colour and timer,
 * and how Return and Escape answer. They check how a timed message closes itself and how a wait
 * box answers on its own. They also check how calls from other threads reach the message thread,
 * and how the box sizes itself around its text. Most tests share a fixture that puts the dialog in
 * a parent as large as the interface and records each answer its callback receives. The wait-box
 * tests pump the message queue, because that answer arrives after Open has returned, not during
 * it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "editor/QelDialogWindow.h"
#include "tests/editor/EditorTestSupport.h"

using EditorTest::Pump;
using EditorTest::PumpUntil;

namespace
{
// A dialog inside a parent the size of the interface, as the editor places it.
struct DialogFixture : public ::testing::Test
{
    // The dialog is added as a hidden child of this parent, so the centring and fit-inside checks
    // are measured against its 1024 by 512 area.
    juce::Component parent;
    QelDialogWindow dialog;
    // Holds the last answer received; it is reset before a case so that a case expecting no answer
    // finds it empty.
    std::optional<bool> answer;
    // Counts callbacks, so a test can tell one answer from two.
    int answers = 0;

    DialogFixture()
    {
        parent.setSize (1024, 512);
        // The non-error modes are expected to report this same background from getBoxColour, while
        // the error mode must report a different value.
        dialog.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFA1A1010));
        parent.addChildComponent (dialog);
    }

    // The returned callback captures this, so it must not outlive the fixture.
    QelDialogWindow::Callback Record()
    {
        return [this] (bool result) { answer = result; ++answers; };
    }
};

// Builds a key press with no text character, so only the key code and modifiers decide how the
// dialog reacts.
juce::KeyPress Key (int code, juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress (code, modifiers, 0);
}
} // namespace

// One dialog is reopened for every mode without closing in between, so each case also checks that
// Open replaces the previous mode's buttons and timer.
TEST_F (DialogFixture, EachModeShowsItsButtonsColourAndAnimation)
{
    // okX is the OK button's left edge, or -1 where there is no OK. A lone 120-wide OK at 140 and
    // the pair at 40 and 240 both centre on x = 200.
    struct Case { int mode; bool ok; bool cancel; int okX; bool timer; juce::uint32 colour; };
    const Case cases[] = {
        { QelDialogWindow::message,      true,  false, 140, false, 0xFA1A1010 },
        { QelDialogWindow::timedMessage, true,  false, 140, true,  0xFA1A1010 },
        { QelDialogWindow::error,        true,  false, 140, false, 0xFAC02020 },
        { QelDialogWindow::question,     true,  true,  40,  false, 0xFA1A1010 },
        { QelDialogWindow::wait,         false, false, -1,  true,  0xFA1A1010 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // No callback is given, so these cases check only the box's look, not its answers.
        dialog.Open (c.mode, "TITLE", "Text", nullptr);
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_TRUE (dialog.isCurrentlyModal (false));
        EXPECT_EQ (dialog.getOkButton().isVisible(), c.ok);
        EXPECT_EQ (dialog.getCancelButton().isVisible(), c.cancel);
        if (c.ok)
        {
            EXPECT_EQ (dialog.getOkButton().getBounds(), juce::Rectangle<int> (c.okX, 160, 120, 30));
        }
        EXPECT_EQ (dialog.isTimerRunning(), c.timer);
        EXPECT_EQ (dialog.getBoxColour().getARGB(), c.colour);
        EXPECT_EQ (dialog.getBounds().getCentre(), parent.getLocalBounds().getCentre());
        EXPECT_EQ (dialog.getDescription(), "Alert window: TITLEText: Text");
    }
    // Checked after the wait case has hidden Cancel. With OK at 40..160 and Cancel at 240..360,
    // the pair spans 40..360 around x = 200.
    EXPECT_EQ (dialog.getCancelButton().getBounds(), juce::Rectangle<int> (240, 160, 120, 30));
    // Close must undo all three: visibility, modality and the animation timer.
    dialog.Close();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
    EXPECT_FALSE (dialog.isTimerRunning());
}

TEST_F (DialogFixture, ReturnAndEscapeAnswerAndCloseButModifiedKeysDoNothing)
{
    // A wait box has no button: Return does nothing there and Escape only hides it.
    struct Case { int mode; juce::KeyPress key; std::optional<bool> expected; bool staysOpen; };
    // Only unmodified Return and Escape act on a question. On a wait box, Escape hides it but
    // gives no answer of its own.
    const Case cases[] = {
        { QelDialogWindow::question, Key (juce::KeyPress::returnKey), true, false },
        { QelDialogWindow::question, Key (juce::KeyPress::escapeKey), false, false },
        { QelDialogWindow::question, Key (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier), std::nullopt, true },
        { QelDialogWindow::question, Key (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier), std::nullopt, true },
        { QelDialogWindow::question, Key ('a'), std::nullopt, true },
        { QelDialogWindow::message,  Key (juce::KeyPress::escapeKey), false, false },
        { QelDialogWindow::wait,     Key (juce::KeyPress::returnKey), std::nullopt, true },
        { QelDialogWindow::wait,     Key (juce::KeyPress::escapeKey), std::nullopt, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription() + " in mode " + juce::String (c.mode));
        // Reset, so that a case expecting no answer cannot pass on an earlier case's value.
        answer.reset();
        dialog.Open (c.mode, "QUESTION?", "", Record());
        // keyPressed reports false even when it acts, so the key still passes on.
        EXPECT_FALSE (dialog.keyPressed (c.key, &dialog)) << "keys are never consumed";
        EXPECT_EQ (answer, c.expected);
        EXPECT_EQ (dialog.isVisible(), c.staysOpen);
    }
}

// Return and Escape must not add a second answer to the one the wait box posts itself. After that
// answer arrives, 200 more ms of pumping must leave the count at one, with the answer false.
TEST_F (DialogFixture, AWaitBoxAnswersOnceWhateverKeysArePressed)
{
    dialog.Open (QelDialogWindow::wait, "PLEASE WAIT!", "", Record());
    dialog.keyPressed (Key (juce::KeyPress::returnKey), &dialog);
    dialog.keyPressed (Key (juce::KeyPress::escapeKey), &dialog);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (PumpUntil ([&] { return answers > 0; }, 2000));
    Pump (200);
    EXPECT_EQ (answers, 1);
    EXPECT_EQ (answer, false);
}

// The callback reads isVisible, so it proves the box is already hidden when the answer is
// delivered.
TEST_F (DialogFixture, ButtonsCloseBeforeTheyAnswer)
{
    bool visibleWhenAnswered = true;
    const auto callback = [&] (bool result) { answer = result; visibleWhenAnswered = dialog.isVisible(); };

    dialog.Open (QelDialogWindow::question, "DELETE PROGRAM?", "Sure?", callback);
    dialog.getCancelButton().mouseUp (EditorTest::MouseAt (dialog.getCancelButton()));
    EXPECT_EQ (answer, false);
    EXPECT_FALSE (visibleWhenAnswered);

    answer.reset();
    dialog.Open (QelDialogWindow::question, "DELETE PROGRAM?", "Sure?", callback);
    dialog.getOkButton().mouseUp (EditorTest::MouseAt (dialog.getOkButton()));
    EXPECT_EQ (answer, true);
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
}

// Opening an error over an open question replaces it: Cancel disappears, the box stays modal and
// its colour turns red.
TEST_F (DialogFixture, AnErrorAfterAQuestionIsRedWithoutCancel)
{
    dialog.Open (QelDialogWindow::question, "DELETE PROGRAM?", "Sure?", Record());
    dialog.Open (QelDialogWindow::error, "ERROR!", "There was an error.", nullptr);
    EXPECT_FALSE (dialog.getCancelButton().isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal (false));
    // Full alpha, so the pixels read below are not blended with a fading box.
    dialog.setAlpha (1.0f);

    // A pixel in the box's body must be strongly red, while the one near the top at y = 20 must
    // have equal red and green.
    const auto box = EditorTest::PixelOf (dialog, 390, 100);
    EXPECT_GT (box.getRed(), 0xB0);
    EXPECT_LT (box.getGreen(), 0x30);
    const auto strip = EditorTest::PixelOf (dialog, 395, 20);
    EXPECT_EQ (strip.getRed(), 0xA0);
    EXPECT_EQ (strip.getGreen(), 0xA0);
}

// After 199 ticks the box is still open with an animation value of 398, two per tick. The 200th
// tick hides it and stops the timer, without calling the callback.
TEST_F (DialogFixture, ATimedMessageClosesItselfAfter200TicksWithoutAnswering)
{
    dialog.Open (QelDialogWindow::timedMessage, "SAVED", "", Record());
    for (int tick = 1; tick < 200; ++tick)
        dialog.timerCallback();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_FLOAT_EQ (dialog.getAnimationValue(), 398.0f);
    dialog.timerCallback();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isTimerRunning());
    EXPECT_EQ (answers, 0);
}

// The wait box answers false by itself, after Open has returned, but it stays visible until its
// owner closes it.
TEST_F (DialogFixture, AWaitBoxAnswersFalseAfter150MillisecondsAndSwingsItsPendulum)
{
    dialog.Open (QelDialogWindow::wait, "PLEASE WAIT!", "Retuning...", Record());
    EXPECT_EQ (answers, 0);
    EXPECT_TRUE (PumpUntil ([&] { return answers > 0; }, 2000));
    EXPECT_EQ (answer, false);
    EXPECT_TRUE (dialog.isVisible()) << "the owner closes a wait box";

    // Sixteen ticks move the pendulum phase. It must stay within ±pi and below 3.1, showing that
    // it wrapped around instead of growing past pi.
    for (int tick = 0; tick < 16; ++tick)
        dialog.timerCallback();
    EXPECT_GE (dialog.getAnimationValue(), -juce::MathConstants<float>::pi);
    EXPECT_LE (dialog.getAnimationValue(), juce::MathConstants<float>::pi);
    EXPECT_LT (dialog.getAnimationValue(), 3.2f - 0.1f) << "the phase wrapped past pi";
    // The box answers on its own only once; further pumping adds no second answer.
    Pump (200);
    EXPECT_EQ (answers, 1);
}

// Destroying the box before its posted answer runs must drop that answer, so the callback is never
// called.
TEST (DialogWindow, AWaitBoxDeletedBeforeItsAnswerDropsIt)
{
    int answers = 0;
    {
        QelDialogWindow dialog;
        dialog.Open (QelDialogWindow::wait, "PLEASE WAIT!", "", [&] (bool) { ++answers; });
    }
    Pump (300);
    EXPECT_EQ (answers, 0);
}

// Open and Close called off the message thread take effect only once the queue is pumped.
TEST_F (DialogFixture, OpenAndCloseFromAnotherThreadReachTheMessageThread)
{
    std::thread ([this] { dialog.Open (QelDialogWindow::message, "FROM A THREAD", "", nullptr); }).join();
    EXPECT_TRUE (PumpUntil ([&] { return dialog.isVisible(); }));
    EXPECT_EQ (dialog.getTitle(), "FROM A THREAD");

    std::thread ([this] { dialog.Close(); }).join();
    EXPECT_TRUE (PumpUntil ([&] { return ! dialog.isVisible(); }));
}

TEST (DialogWindowConcurrency, CallsFromAThreadAfterTheBoxIsGoneAreDropped)
{
    auto dialog = std::make_unique<QelDialogWindow>();
    std::atomic<int> answers { 0 };
    std::atomic<bool> go { false };
    // The thread waits for go, then calls through a raw pointer that is captured before the box is
    // deleted.
    std::thread caller ([&, box = dialog.get()]
    {
        while (! go)
            std::this_thread::yield();
        box->Open (QelDialogWindow::wait, "LATE", "", [&] (bool) { ++answers; });
        box->Close();
    });
    // The calls are posted; the box is deleted before the message thread runs them.
    go = true;
    caller.join();
    // The box is deleted after the thread has posted its calls but before the queue is pumped. The
    // posted Open and Close must then find no box, and the callback must never run.
    dialog.reset();
    Pump (300);
    EXPECT_EQ (answers, 0);
}

// For each text, the box must keep at least its minimum size, keep OK centred and 10 pixels above
// its bottom, and stay inside the parent under the scale transform. A very long text may overflow
// the text area, but it may not grow the box past the interface.
TEST_F (DialogFixture, TheBoxGrowsToHoldItsTextButNeverPastTheInterface)
{
    const auto words = [] (int count)
    {
        juce::StringArray list;
        for (int i = 0; i < count; ++i)
            list.add ("word" + juce::String (i));
        return list.joinIntoString (" ");
    };
    const juce::String path = "\"/home/someone-with-a-long-name/.config/Orvanta/Klavex/Klavex.programs (2).corrupt\"";
    // fitsInside means the laid-out text ends above the OK button. wordsWhole means the widest
    // word fits the text width, which fails only for the 500-character word.
    struct Case { const char* name; juce::String text; float scale; bool fitsInside, wordsWhole; };
    const Case cases[] = {
        { "a line", "Short.", 1.0f, true, true },
        { "a path and three notices", "The program bank could not be read. It is kept as " + path
          + "; the factory bank was installed.\n" + words (60) + "\n" + words (30), 1.25f, true, true },
        { "a text taller than the interface", words (2000), 1.0f, false, true },
        { "the same, scaled", words (2000), 1.25f, false, true },
        { "a word wider than the interface", juce::String::repeatedString ("x", 500), 1.25f, true, false },
    };
    const juce::Font font (16.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialog.setTransform (juce::AffineTransform::scale (c.scale));
        dialog.Open (QelDialogWindow::message, "PLEASE NOTE!", c.text, nullptr);
        EXPECT_GE (dialog.getWidth(), QelDialogWindow::minimumWidth);
        EXPECT_GE (dialog.getHeight(), QelDialogWindow::minimumHeight);
        const auto& ok = dialog.getOkButton();
        EXPECT_EQ (ok.getBottom(), dialog.getHeight() - 10);
        EXPECT_EQ (ok.getBounds().getCentreX(), dialog.getWidth() / 2);
        // Where the box draws its text (font, origin and width as it paints them): below its
        // title, above its button, no word broken.
        juce::GlyphArrangement lines;
        // The text area is the box width less 10 on each side, matching the x origin of 10.
        const float textWidth = (float) dialog.getWidth() - 20.0f;
        lines.addJustifiedText (font, c.text, 10.0f, 60.0f, textWidth, juce::Justification::topLeft);
        // getBoundingBox over indices 0 to -1 with whitespace included covers every glyph laid
        // out.
        EXPECT_EQ (lines.getBoundingBox (0, -1, true).getBottom() < (float) ok.getY(), c.fitsInside);
        float widestWord = 0.0f;
        for (const auto& word : juce::StringArray::fromTokens (c.text, " \t\r\n", {}))
            widestWord = std::max (widestWord, font.getStringWidthFloat (word));
        EXPECT_EQ (widestWord <= textWidth, c.wordsWhole) << widestWord << " in " << textWidth;
        // Inside the interface, as the user sees it.
        EXPECT_TRUE (parent.getLocalBounds().contains (parent.getLocalArea (&dialog, dialog.getLocalBounds())))
            << parent.getLocalArea (&dialog, dialog.getLocalBounds()).toString();
        // A text under ten characters must leave the box at exactly its minimum width and height.
        if (c.text.length() < 10)
        {
            EXPECT_EQ (dialog.getBounds().getWidth(), QelDialogWindow::minimumWidth);
            EXPECT_EQ (dialog.getHeight(), QelDialogWindow::minimumHeight);
        }
    }
}
