// The interface builder: PluginUI::ParseXmlUI on a layout of 60 widgets of the kinds the shipped
// layout uses (film-strip buttons, image buttons, vector knobs, bar sliders, rocker switches,
// captions, labels, frames and lists), with pictures decoded once and then served from the cache,
// as in the program. Also the shipped layout itself (widgets whose classes are not built yet are
// skipped by the builder).
#include "ui/PluginUI.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
// One table of PNG bytes per resource name, filled by addPicture and read by findPicture; being
// static, it outlives each benchmark run, and a repeated addPicture replaces the entry.
std::map<juce::String, juce::MemoryBlock>& pictures()
{
    static std::map<juce::String, juce::MemoryBlock> table;
    return table;
}

void addPicture (const juce::String& name, int width, int height)
{
    // A transparent ARGB image filled with orange, encoded as PNG so that the lookup serves
    // encoded picture bytes.
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics (picture).fillAll (juce::Colours::orange);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    // Stored under the converted resource name, so findPicture matches only lookups made with that
    // form.
    pictures()[QelResources::toResourceName (name)] = png.getMemoryBlock();
}

QelResources::Bytes findPicture (const juce::String& name)
{
    const auto found = pictures().find (name);
    // A missing name yields empty Bytes; the block's size is narrowed to int.
    return found == pictures().end() ? QelResources::Bytes {} : QelResources::Bytes { found->second.getData(), (int) found->second.getSize() };
}

/** 60 widgets: ten rows of six kinds. */
juce::String sixtyWidgetLayout()
{
    juce::String parameters;
    for (int row = 0; row < 10; ++row)
    {
        // Rows are 48 pixels apart: row 3 puts its six widgets at PosY 144.
        const auto y = juce::String (row * 48);
        const auto n = juce::String (row);
        parameters
            << "<Parameter ID=\"btn_Tab" << n << "\" Type=\"ImgButton\" PosX=\"0\" PosY=\"" << y << "\" Width=\"72\" Height=\"40\">"
            << "<ImgButton ButtonImage=\"tab.png\" ButtonType=\"Latch\" Frames=\"2\"/></Parameter>"
            << "<Parameter ID=\"btn_Icon" << n << "\" Type=\"SingleImgButton\" PosX=\"80\" PosY=\"" << y << "\" Width=\"32\" Height=\"32\">"
            << "<SingleImgButton ButtonImage=\"icon.png\" Opacity=\"0.75\"/></Parameter>"
            << "<Parameter ID=\"sld_Knob" << n << "\" Label=\"KNOB " << n << "\" Type=\"CustomKnob\" PosX=\"120\" PosY=\"" << y
            << "\" Width=\"40\" Height=\"40\" Min=\"0\" Max=\"1\" Default=\"0.5\"><CustomKnob InnerLabel=\"K\" NotchColor=\"0xFFFFB347\"/></Parameter>"
            << "<Parameter ID=\"sld_Bar" << n << "\" Label=\"BAR " << n << "\" Type=\"CustomSlider\" PosX=\"200\" PosY=\"" << y
            << "\" Width=\"150\" Height=\"30\" Min=\"0\" Max=\"1\" Shadow=\"0x80000000,15,2,2\"><CustomSlider Color=\"0xFFD6CF92\"/></Parameter>"
            << "<Parameter ID=\"btn_Switch" << n << "\" Label=\"SWITCH\" Type=\"RockerSwitch\" PosX=\"400\" PosY=\"" << y
            << "\" Width=\"80\" Height=\"30\"><RockerSwitch OnLabel=\"ON\" OffLabel=\"OFF\"/></Parameter>"
            << "<Parameter ID=\"lbl_Text" << n << "\" Type=\"Label\" PosX=\"500\" PosY=\"" << y << "\" Width=\"200\" Height=\"24\">"
            << "<Label Color=\"0xFFFF8080\" Style=\"Bold\">ROW " << n << "</Label></Parameter>";
    }
    // The 60 parameters go into the first panel; the second panel is empty.
    return "<Product Name=\"Bench\" Code=\"QBEN\" Width=\"1024\" Height=\"512\"><MainWindow><Panel ID=\"panel_main\" Name=\"MAIN\" "
           "Background=\"page.png\">" + parameters + "</Panel><Panel ID=\"panel_two\" Name=\"TWO\"/></MainWindow></Product>";
}

void buildRepeatedly (benchmark::State& state, const juce::String& layout, const QelResources::Lookup& lookup)
{
    int widgets = 0;
    for (auto _ : state)
    {
        // Making the UI and setting its lookup are outside the timed part; only ParseXmlUI is
        // measured.
        state.PauseTiming();
        auto ui = std::make_unique<PluginUI>();
        ui->resources = lookup;
        state.ResumeTiming();

        ui->ParseXmlUI (layout);
        benchmark::DoNotOptimize (ui->pages.size());

        // Counting children and destroying the UI are untimed as well.
        state.PauseTiming();
        widgets = ui->pages.isEmpty() ? 0 : ui->pages[0]->getNumChildComponents();
        ui.reset();
        state.ResumeTiming();
    }
    // The counter reports the count from the last iteration; with no pages it is 0.
    state.counters["children_on_first_page"] = widgets;
}

void ParseXmlUI60Widgets (benchmark::State& state)
{
    // The pictures are added before the loop, so every iteration finds them already encoded.
    addPicture ("tab.png", 72, 80);
    addPicture ("icon.png", 64, 64);
    addPicture ("page.png", 1024, 512);
    buildRepeatedly (state, sixtyWidgetLayout(), findPicture);
}

void ParseXmlUIShippedLayout (benchmark::State& state)
{
    // The shipped layout and its pictures come from the embedded resources; without the layout the
    // benchmark reports an error instead of running.
    const auto bytes = QelResources::findEmbedded ("Klavex_xml");
    if (! bytes.isValid())
    {
        state.SkipWithError ("no embedded layout");
        return;
    }
    // The layout bytes are read as UTF-8 of the stated size, not as a null-terminated string.
    buildRepeatedly (state, juce::String::fromUTF8 (static_cast<const char*> (bytes.data), bytes.size), QelResources::findEmbedded);
}
} // namespace

// Both benchmarks report their timings in milliseconds.
BENCHMARK (ParseXmlUI60Widgets)->Unit (benchmark::kMillisecond);
BENCHMARK (ParseXmlUIShippedLayout)->Unit (benchmark::kMillisecond);
