/*
 * Tests the plug-in's own editor, opened in a host window while an AudioThread plays blocks on
 * another thread. A HostWindow owns the editor it shows, so destroying the window destroys the
 * editor, and the tests then check that the plug-in has let it go. Pump runs the message loop,
 * which is where the editor paints and reacts to changes. The tests interleave it with waits for
 * audio blocks, so that a value set through the host reaches both the audio thread and the
 * interface. The last test compares screen grabs of the window to see the editor redraw.
 */
#include "tests/host/AudioThread.h"
#include "tests/host/WindowPixels.h"

// The plug-in's own interface, opened by the host in a window while audio plays on another thread.
using namespace PluginHost;

namespace
{
using HostedEditor = HostedPlugin;

// A host's plug-in window: the editor as its content, on screen.
struct HostWindow : juce::DocumentWindow
{
    // The 0 asks for no title-bar buttons of the window's own; the native title bar is used
    // instead.
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("Klavex", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        // The window takes ownership and sizes itself to the editor, so leaving a HostWindow's
        // scope deletes the editor too.
        setContentOwned (editor, true);
        // Shown on screen so that it gets a peer, whose native handle the pixel test reads.
        setVisible (true);
    }
};

// Painting, timers and asynchronous updates of the editor happen only while this loop runs.
void Pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace

TEST_P (HostedEditor, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    auto plugin = Load (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    MidiStorm storm;
    // Two random events every block keep notes sounding, so the final peak check has something to
    // hear.
    AudioThread audio (*plugin, 256, [&] (int, juce::MidiBuffer& midi) { storm.Fill (midi, 256, 2); });
    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE (::testing::Message() << "opening " << i);
        // The previous editor was deleted with its window, so this call builds a new one each
        // time.
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        {
            HostWindow window (editor);
            EXPECT_GT (editor->getWidth(), 100);
            EXPECT_GT (editor->getHeight(), 100);
            // Every tenth opening, starting with the first, stays open 200 ms; the rest stay open
            // 20 ms.
            Pump (i % 10 == 0 ? 200 : 20);
        }
        // The editor is gone with the window, so the processor must no longer hold it as active.
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }
    const int played = audio.blocks.load();
    // Twenty more blocks after the last closing show that audio kept running after all the
    // openings.
    audio.PumpUntil (played + 20);
    audio.Stop();
    EXPECT_TRUE (audio.check.Clean()) << audio.check;
    EXPECT_GT (audio.check.peak, 0.0f) << "nothing sounded";
}

TEST_P (HostedEditor, ParametersMovedThroughTheHostWhileTheEditorIsOpen)
{
    auto plugin = Load (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = InstrumentParameters (*plugin);
    ASSERT_EQ (parameters.size(), 32);
    AudioThread audio (*plugin, 256, [] (int, juce::MidiBuffer&) {});
    HostWindow window (plugin->createEditorIfNeeded());
    Pump (300);

    std::mt19937 random (17);
    for (int round = 0; round < 3; ++round)
        for (auto* parameter : parameters)
        {
            // A choice list with 4 steps draws 0..3 and divides by 3, giving 0, 1/3, 2/3 or 1,
            // exactly on its steps. A continuous parameter draws one of 1001 values, 0, 0.001, up
            // to 1.
            const int steps = parameter->isDiscrete() ? parameter->getNumSteps() : 1001;
            const float value = static_cast<float> (random() % static_cast<unsigned> (steps)) / static_cast<float> (steps - 1);
            // The gesture brackets the change as a host does when a control is dragged.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
            // Two blocks let the audio thread take the value, and 10 ms of message loop let the
            // editor react. The value must still hold afterwards, so the editor must not push an
            // older one back.
            audio.PumpUntil (audio.blocks.load() + 2);
            Pump (10);
            EXPECT_NEAR (parameter->getValue(), value, 1.0e-3f) << parameter->getName (100) << " did not keep its value";
        }
    audio.Stop();
    EXPECT_TRUE (audio.check.Clean()) << audio.check;
}

// The editor's own widgets follow a value the host sets: a tone switch moved through the host
// redraws it on screen, and moved back gives the very same picture.
TEST_P (HostedEditor, AToneSwitchMovedThroughTheHostRedrawsInTheEditor)
{
    auto plugin = Load (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    // Index 2 is Brilliant in the table's order, as the next line asserts.
    auto* brilliant = InstrumentParameters (*plugin)[2];
    ASSERT_EQ (brilliant->getName (100), "Brilliant");
    // Set on before the editor opens, so the first settled picture shows it on.
    brilliant->setValueNotifyingHost (1.0f);
    AudioThread audio (*plugin, 256, [] (int, juce::MidiBuffer&) {}); // silence: the logo rests
    HostWindow window (plugin->createEditorIfNeeded());
    const auto grab = [&] { return WindowPixels::Read (window.getPeer()->getNativeHandle()); };
    // Waits (pumping the message loop) until the window shows something `accepted` calls right.
    const auto awaitPicture = [&] (auto accepted) {
        auto pixels = grab();
        // Up to 10 seconds in 50 ms steps, 200 grabs at most, then returns whatever was last seen.
        for (int waited = 0; ! accepted (pixels) && waited < 10000; waited += 50)
        {
            Pump (50);
            pixels = grab();
        }
        return pixels;
    };

    // A picture of zeros the window's size: more than half the pixels differing from it means the
    // editor has drawn.
    const auto black = WindowPixels { window.getWidth(), window.getHeight(),
                                      std::vector<std::uint32_t> (static_cast<std::size_t> (window.getWidth() * window.getHeight()), 0u) };
    // The editor has drawn and stays still.
    auto before = awaitPicture ([&] (const WindowPixels& p) { return p.CountDifferences (black) > p.width * p.height / 2; });
    Pump (300);
    // Grabbed again after 300 ms, so that the reference is the settled picture and not one caught
    // mid-drawing.
    before = grab();
    ASSERT_GT (before.CountDifferences (black), before.width * before.height / 2) << "the editor never appeared";

    brilliant->setValueNotifyingHost (0.0f);
    // Waits for any change, then demands a real redraw of more than 1000 pixels.
    const auto off = awaitPicture ([&] (const WindowPixels& p) { return p.CountDifferences (before) > 0; });
    EXPECT_GT (off.CountDifferences (before), 1000) << "switching Brilliant off through the host changed nothing on screen";

    brilliant->setValueNotifyingHost (1.0f);
    // Waits for a pixel-for-pixel match with the picture from before the switch.
    const auto on = awaitPicture ([&] (const WindowPixels& p) { return p.CountDifferences (before) == 0; });
    EXPECT_EQ (on.CountDifferences (before), 0) << "switched back on, the editor does not look as before";
    audio.Stop();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, AllFormats(), FormatName);
