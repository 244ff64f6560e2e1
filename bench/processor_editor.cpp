// The editor's costs on the message thread: building it (hosts open and close editors at will),
// one frame of the about screen (recomputed 30 times a second while it is open) and the idle
// editor's timer tick.
#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <memory>

namespace
{
struct DataFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("klavex-editor-bench", "", false);
    DataFolder() { folder.createDirectory(); }
    ~DataFolder() { folder.deleteRecursively(); }
    juce::String Path() const { return folder.getFullPathName() + "/"; }
};

void BM_EditorConstruction (benchmark::State& state)
{
    DataFolder data;
    KlavexAudioProcessor processor (data.Path());
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        benchmark::DoNotOptimize (editor.get());
    }
}
BENCHMARK (BM_EditorConstruction)->Unit (benchmark::kMillisecond);

// As the window's own drawing does on X11: an ARGB picture of the area to paint, cleared, then
// painted. Argument 1: with the credits box (the first 25 s), 0: after it.
void BM_AboutScreenFrame (benchmark::State& state)
{
    QelAnimatedAboutScreen screen;
    screen.setSize (1024, 512);
    screen.text = QelAnimatedAboutScreen::MakeCreditsText();
    if (state.range (0) == 0)
        for (int tick = 0; tick < QelAnimatedAboutScreen::maxTicks; ++tick)
            screen.Tick();
    juce::Image target (juce::Image::ARGB, 1024, 512, true);
    for (auto _ : state)
    {
        target.clear (target.getBounds());
        juce::Graphics g (target);
        screen.paint (g);
    }
}
BENCHMARK (BM_AboutScreenFrame)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

void BM_AboutScreenFractalOnly (benchmark::State& state)
{
    QelAnimatedAboutScreen screen;
    for (auto _ : state)
        screen.RenderFractal();
}
BENCHMARK (BM_AboutScreenFractalOnly)->Unit (benchmark::kMillisecond);

void BM_IdleEditorTimerTick (benchmark::State& state)
{
    DataFolder data;
    KlavexAudioProcessor processor (data.Path());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& klavexEditor = dynamic_cast<KlavexAudioProcessorEditor&> (*editor);
    for (auto _ : state)
        klavexEditor.timerCallback();
}
BENCHMARK (BM_IdleEditorTimerTick)->Unit (benchmark::kMicrosecond);
} // namespace
