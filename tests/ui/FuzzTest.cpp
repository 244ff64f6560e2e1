// Damaged layouts: the builder must build what it can, never crash, leak or read outside a picture
// (run under AddressSanitizer by the test script).
#include "UITestSupport.h"

using namespace UITest;

namespace
{
// Uses every widget type the builder reads. Frames="8", Frames="4", Max="1" and the knob's
// <Parameter ID="k" are the text that damage searches for and replaces, and the IDs are the ones
// exercise updates.
const char* baseLayout = R"(<?xml version="1.0"?>
<Product Name="Fuzz" Code="QFZZ" Width="300" Height="200">
 <MainWindow>
  <Panel ID="p1" Name="ONE" Color="0xFF101010" Background="fz-back.png">
   <Parameter Label="G" Type="Group" PosX="1" PosY="2" Width="100" Height="50"/>
   <Parameter ID="k" Type="ImgKnob" PosX="3" PosY="4" Width="20" Height="10" Min="0" Max="1" Default="0.5"><ImgKnob KnobImage="fz-strip.png" Frames="8"/></Parameter>
   <Parameter ID="b" Type="ImgButton" Width="20" Height="30"><ImgButton ButtonImage="fz-strip.png" ButtonType="Latch" Frames="3" Action="Reversed"/></Parameter>
   <Parameter ID="m" Type="ImgButton" Width="20" Height="30"><ImgButton ButtonImage="fz-strip.png"/></Parameter>
   <Parameter ID="i" Type="SingleImgButton" Width="20" Height="20"><SingleImgButton ButtonImage="fz-strip.png" Opacity="0.5"/></Parameter>
   <Parameter ID="s" Type="ImgSlider" Width="10" Height="60" Min="0" Max="1"><ImgSlider SliderImage="fz-strip.png" SliderBackground="fz-back.png"/></Parameter>
   <Parameter ID="sl" Label="L" Type="Slider" Width="100" Height="20" Min="-1" Max="1" Step="0.1"><Slider Orientation="IncDec" LabelWidth="30" ShowLabel="Top"/></Parameter>
   <Parameter ID="ck" Label="K" Type="CustomKnob" Width="50" Height="50" Min="0" Max="1"><CustomKnob ShowTextBox="true" InnerLabel="X"/></Parameter>
   <Parameter ID="cs" Label="C" Type="CustomSlider" Width="150" Height="30" Min="0" Max="1" Shadow="0x80000000,15,2,2"><CustomSlider Color="0xFFD6CF92" MobileStyle="true"/></Parameter>
   <Parameter ID="cb" Label="CB" Type="ComboBox" Width="100" Height="20" Default="2"><ComboBox><Item ID="1" Text="a"/><Item ID="2" Text="b"/></ComboBox></Parameter>
   <Parameter ID="t" Label="T" Type="ToggleButton" Width="50" Height="20" Default="1"/>
   <Parameter ID="r" Label="R" Type="RadioButton" Width="50" Height="20"><RadioButton GroupID="1" Edge="Right" OnColor="0xFF00FF00"/></Parameter>
   <Parameter ID="tb" Label="TB" Type="TextButton" Width="50" Height="20" Shadow="0x80000000,5"><TextButton Color="0x20000000"/></Parameter>
   <Parameter ID="l" Type="Label" Width="50" Height="20"><Label Color="0xFFFFFFFF" Style="Bold" Justify="Centered" Mouse="true" FontFace="fz-font.ttf">Text</Label></Parameter>
   <Parameter ID="pad" Type="PadXY" Width="60" Height="60"><PadXY BackgroundImage="fz-back.png" KnobImage="fz-strip.png" MarginX="5" MarginY="5" ParameterID_X="x" ParameterID_Y="y"/></Parameter>
   <Parameter ID="n" Type="NeedleVuMeter" Width="20" Height="10"><NeedleVuMeter NeedleImage="fz-strip.png" Frames="8"/></Parameter>
   <Parameter ID="sel" Type="ImgSlideSelector" Width="20" Height="10"><ImgSlideSelector SlideImage="fz-strip.png" Frames="4" ShowArrows="true"/></Parameter>
   <Parameter ID="te" Type="TextEditor" Width="50" Height="50"><TextEditor Color="0xFF000000"/></Parameter>
   <Parameter ID="vu" Type="vuMeter" Width="10" Height="60"><vuMeter Green="7" Yellow="2" Red="1" dbMin="-60" dbMax="0" HoldPeak="true" HoldTime="3"/></Parameter>
   <Parameter ID="an" Type="ImgAnimation" Width="20" Height="10"><ImgAnimation AnimationImage="fz-strip.png" Frames="8"/></Parameter>
   <Parameter ID="rk" Label="RK" Type="RockerSwitch" Width="80" Height="30" Default="1" Shadow="0x80000000,15,2,2"><RockerSwitch/></Parameter>
   <Parameter ID="hidden" Type="TextButton"><Restriction ShowIf="Windows &quot;Mac&quot;" HideIf="iOS"/></Parameter>
  </Panel>
  <Panel ID="p2" Name="TWO" SpecialFunction="AudioMidiSettings" WithCloseButton="true"/>
 </MainWindow>
</Product>)";

// Values that put in attributes: empty, numbers at and past the int and double limits, NaN,
// malformed hex, entities, words the layout gives meaning, a missing picture, a bad shadow, blanks
// and non-ASCII UTF-8.
const juce::StringArray garbage { "", "0", "-1", "-2147483648", "2147483647", "99999999999999999999", "-99999999999999999999",
                                  "1e308", "-1e308", "nan", "inf", "0x", "0xZZZZ", "\"", "&amp;&lt;", "Latch", "Reversed",
                                  "Top", "Vertical", "IncDec", "AudioMidiSettings", "fz-strip.png", "missing.png", ",,,",
                                  "0x80000000,999999,-999999,999999", "true", "  \t ", "Standalone", "\xc3\xa9\xe2\x82\xac" };

/** One random damage of the layout text. */
juce::String damage (const juce::String& text, juce::Random& random)
{
    // Cases 1 and 2 share one body, so replacing an attribute value happens on two draws in six.
    switch (random.nextInt (6))
    {
        case 0:  // truncated
            // nextInt (length) gives at most length − 1, so at least the last character, part of
            // the closing tag, is always cut.
            return text.substring (0, random.nextInt (text.length()));
        case 1:  // an attribute value replaced by garbage
        case 2:
        {
            auto result = text;
            for (int n = 1 + random.nextInt (4); --n >= 0;)
            {
                // Starts at a random offset and takes the next ="; the text from the closing quote
                // on is kept. Any quote in a garbage value becomes &quot; so the attribute stays
                // closed.
                const auto quote = result.indexOf (random.nextInt (result.length()), "=\"");
                if (quote < 0)
                    break;
                const auto end = result.indexOf (quote + 2, "\"");
                if (end < 0)
                    break;
                result = result.substring (0, quote + 2) + garbage[random.nextInt (garbage.size())].replace ("\"", "&quot;") + result.substring (end);
            }
            return result;
        }
        case 3:  // zero and negative frames, degenerate ranges
            // Frames 8 becomes 0 or −3 for the knob, needle and animation, and Frames 4 becomes 1
            // for the selector. Max 1 becomes 0, which equals Min where Min is 0.
            return text.replace ("Frames=\"8\"", random.nextBool() ? "Frames=\"0\"" : "Frames=\"-3\"")
                       .replace ("Frames=\"4\"", "Frames=\"1\"").replace ("Max=\"1\"", "Max=\"0\"");
        case 4:  // deep nesting, within and far beyond what the reader takes
        {
            // Either 20 to 59 levels or 5000 to 104999 levels of empty Group parameters.
            const auto depth = random.nextBool() ? 20 + random.nextInt (40) : 5000 + random.nextInt (100000);
            // The knob's parameter is always in baseLayout, so the nesting goes inside the first
            // panel, just before it.
            const auto at = text.indexOf ("<Parameter ID=\"k\"");
            return text.substring (0, at) + juce::String::repeatedString ("<Parameter Type=\"Group\">", depth)
                   + juce::String::repeatedString ("</Parameter>", depth) + text.substring (at);
        }
        default:  // random bytes overwritten
        {
            // Damages the UTF-8 bytes rather than characters, so a change can leave a broken
            // multi-byte sequence for fromUTF8 to read.
            auto bytes = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
            for (int n = 1 + random.nextInt (20); --n >= 0;)
                bytes[(size_t) random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);
            return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
        }
    }
}

/** Drives what a damaged interface built: values in, a click, a small painting. */
void exercise (PluginUI& ui, juce::Random& random)
{
    // Ordinary values along with far out-of-range ones, NaN and infinity, which each widget's
    // Update receives.
    static const double values[] { 0.0, 1.0, -1.0, 0.5, 1e9, -1e9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    // After damage, any of these IDs may name no widget, and Update still receives it.
    for (const auto* id : { "k", "b", "s", "sl", "ck", "cs", "cb", "t", "r", "n", "sel", "vu", "an", "rk" })
        ui.Update (id, values[random.nextInt (8)]);

    for (auto* page : ui.pages)
    {
        for (auto* child : page->getChildren())
        {
            // Only children with a size from 1 to 512 are clicked and painted, which keeps
            // nextInt's bound positive and each snapshot small.
            if (child->getWidth() > 0 && child->getHeight() > 0 && child->getWidth() <= 512 && child->getHeight() <= 512)
            {
                click (*child, { (float) random.nextInt (child->getWidth()), (float) random.nextInt (child->getHeight()) });
                (void) child->createComponentSnapshot (child->getLocalBounds());
            }
        }
    }
}
} // namespace

TEST (Fuzz, DamagedLayoutsNeverCrashTheBuilder)
{
    // The names baseLayout refers to, so the undamaged parts find their pictures.
    addStrip ("fz-strip.png", 8, 12, 6);
    addPicture ("fz-back.png", makeStrip (1, 40, 40));

    // A fixed seed makes every run apply the same damage, so a failure repeats.
    juce::Random random (20261213);
    int built = 0;
    for (int i = 0; i < 300; ++i)
    {
        const auto text = damage (baseLayout, random);
        // Half the builds get a platform string, so the Restriction on "hidden" is judged both
        // ways.
        const auto ui = build (text, random.nextBool() ? "Standalone Mac " : "");
        // Gives clicks that report a value a handler to call.
        ui->onValueChange = [] (const juce::String&, const juce::String&, double) {};
        exercise (*ui, random);
        // A build counts when at least one page came out of the damaged text.
        built += ui->pages.size() > 0 ? 1 : 0;
    }

    // Most damage leaves something to build: the builder keeps what it can.
    EXPECT_GT (built, 100);
}
