#include "editor/QelAnimatedAboutScreen.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int lanes = 4;

// Escape counts of `lanes` neighbouring points of one row under z <- z^2 + c: the number of
// steps completed before the one that leaves the radius-2 circle, or maxIterations for points
// that stay inside. The lanes run side by side so the processor overlaps their dependency chains;
// each lane does exactly the arithmetic of a point iterated alone.
inline void EscapeCounts (const double* startX, double startY, double cx, double cy, int* counts) noexcept
{
    constexpr int limit = QelAnimatedAboutScreen::maxIterations;
    double x[lanes], y[lanes];
    for (int l = 0; l < lanes; ++l)
    {
        x[l] = startX[l];
        y[l] = startY;
        counts[l] = limit;
    }
    int remaining = lanes;
    for (int step = 0; step < limit && remaining > 0; ++step)
    {
        for (int l = 0; l < lanes; ++l)
        {
            const double nx = x[l] * x[l] - y[l] * y[l] + cx;
            y[l] = 2.0 * x[l] * y[l] + cy;
            x[l] = nx;
        }
        for (int l = 0; l < lanes; ++l)
            if (counts[l] == limit && x[l] * x[l] + y[l] * y[l] > 4.0)
            {
                counts[l] = step;
                --remaining;
                // Escaped lanes keep stepping unseen; park them where the arithmetic stays finite.
                x[l] = 0.0;
                y[l] = 0.0;
            }
    }
}
// Linear mix of two premultiplied pixels, two channels per multiply; `w` (0..256) is the share
// of `b`.
inline juce::uint32 Mix (juce::uint32 a, juce::uint32 b, juce::uint32 w) noexcept
{
    const juce::uint32 v = 256 - w;
    const juce::uint32 redBlue = (((a & 0x00ff00ffu) * v + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const juce::uint32 alphaGreen = ((((a >> 8) & 0x00ff00ffu) * v + ((b >> 8) & 0x00ff00ffu) * w)) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

// Where destination pixel `i` of `targetSize` samples a line of `sourceSize` pixels, with
// pixel centres matched as the renderer's resampling does: the first source pixel and the
// share (0..256) of the one after it.
struct Tap
{
    int first;
    juce::uint32 share;
};

inline Tap TapFor (int i, int targetSize, int sourceSize) noexcept
{
    const double position = juce::jlimit (0.0, (double) (sourceSize - 1),
                                          (i + 0.5) * sourceSize / targetSize - 0.5);
    const int first = juce::jmin ((int) position, juce::jmax (sourceSize - 2, 0));
    return { first, (juce::uint32) juce::roundToInt ((position - first) * 256.0) };
}
} // namespace

void QelAnimatedAboutScreen::StretchBilinear (const juce::Image& source, juce::Image& target)
{
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);
    const int sourceWidth = in.width, sourceHeight = in.height;
    if (sourceWidth < 1 || sourceHeight < 1 || out.width < 1 || out.height < 1)
        return;

    std::vector<Tap> columns ((size_t) out.width);
    for (int x = 0; x < out.width; ++x)
        columns[(size_t) x] = TapFor (x, out.width, sourceWidth);
    std::vector<juce::uint32> mixedRow ((size_t) sourceWidth + 1);

    const auto sourceRow = [&in] (int y) { return reinterpret_cast<const juce::uint32*> (in.getLinePointer (y)); };
    for (int y = 0; y < out.height; ++y)
    {
        const auto row = TapFor (y, out.height, sourceHeight);
        const auto* upper = sourceRow (row.first);
        const auto* lower = sourceRow (juce::jmin (row.first + 1, sourceHeight - 1));
        for (int x = 0; x < sourceWidth; ++x)
            mixedRow[(size_t) x] = Mix (upper[x], lower[x], row.share);
        mixedRow[(size_t) sourceWidth] = mixedRow[(size_t) sourceWidth - 1];

        auto* targetPixel = out.getLinePointer (y);
        for (int x = 0; x < out.width; ++x, targetPixel += out.pixelStride)
        {
            const auto& column = columns[(size_t) x];
            const auto mixed = Mix (mixedRow[(size_t) column.first], mixedRow[(size_t) column.first + 1], column.share);
            // Premultiplied, so its colour is already the pixel over black.
            juce::PixelARGB pixel;
            std::memcpy (&pixel, &mixed, sizeof (pixel));
            reinterpret_cast<juce::PixelRGB*> (targetPixel)->set (pixel);
        }
    }
}

QelAnimatedAboutScreen::QelAnimatedAboutScreen()
{
    setOpaque (true);
    setBufferedToImage (true);
}

void QelAnimatedAboutScreen::Tick()
{
    textTicks = juce::jmin (textTicks + 1, maxTicks);
    repaint();
}

void QelAnimatedAboutScreen::RenderFractal()
{
    const double cx = -0.7, cy = 0.27015 * 2.0 * std::sin (angle);

    // One colour per escape count for this frame; ARGB pixels are premultiplied, and these are
    // opaque, so the colour's own value is the pixel.
    std::array<juce::PixelARGB, maxIterations + 1> palette;
    for (int k = 0; k < maxIterations; ++k)
    {
        float hue = static_cast<float> (k) * (1.0f / 64.0f) * 0.333f + hueOffset;
        hue -= std::floor (hue);
        palette[(size_t) k] = juce::Colour (hue, 1.0f, 1.0f, 1.0f).getPixelARGB();
    }
    palette[maxIterations] = juce::PixelARGB (0, 0, 0, 0);

    // z -> -z maps every orbit onto its mirror image exactly, whatever c is, so the pixel
    // (j, i) has the colour of (512 - j, 256 - i): the lower rows are copied from the upper ones.
    // Row 0 and column 0 have no mirror inside the picture and are computed.
    const juce::Image::BitmapData pixels (fractal, juce::Image::BitmapData::writeOnly);
    const auto rowOf = [&pixels] (int i) { return reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (i)); };
    double startX[fractalWidth];
    for (int j = 0; j < fractalWidth; ++j)
        startX[j] = (2.0 * j / fractalWidth - 1.0) * 1.5;

    constexpr int middleRow = fractalHeight / 2;
    for (int i = 0; i <= middleRow; ++i)
    {
        const double y = 2.0 * i / fractalHeight - 1.0;
        auto* row = rowOf (i);
        int counts[lanes];
        for (int j = 0; j < fractalWidth; j += lanes)
        {
            EscapeCounts (startX + j, y, cx, cy, counts);
            for (int l = 0; l < lanes; ++l)
                row[j + l] = palette[(size_t) counts[l]];
        }
    }
    for (int i = middleRow + 1; i < fractalHeight; ++i)
    {
        auto* row = rowOf (i);
        const auto* mirror = rowOf (fractalHeight - i);
        for (int j = 1; j < fractalWidth; ++j)
            row[j] = mirror[fractalWidth - j];
        const double columnZero[lanes] = { startX[0], startX[0], startX[0], startX[0] };
        int counts[lanes];
        EscapeCounts (columnZero, 2.0 * i / fractalHeight - 1.0, cx, cy, counts);
        row[0] = palette[(size_t) counts[0]];
    }

    AdvancePhases (angle, hueOffset);
}

void QelAnimatedAboutScreen::AdvancePhases (double& angle, float& hueOffset)
{
    angle += 0.01;
    if (angle > 3.14)
        angle -= 6.28;
    hueOffset += 0.005f;
    if (hueOffset >= 1.0f)
        hueOffset -= 1.0f;
}

void QelAnimatedAboutScreen::paint (juce::Graphics& g)
{
    RenderFractal();
    // The renderer's general transformed drawing costs several times the fractal itself; the
    // same bilinear stretch done here, over black (the screen is opaque, the fractal's interior
    // transparent), leaves a plain copy.
    if (stretched.getWidth() != getWidth() || stretched.getHeight() != getHeight())
        stretched = juce::Image (juce::Image::RGB, juce::jmax (getWidth(), 1), juce::jmax (getHeight(), 1), false);
    StretchBilinear (fractal, stretched);
    g.drawImageAt (stretched, 0, 0);

    if (isTextBoxShown())
    {
        const juce::Rectangle<int> box (getWidth() / 2 - 200, getHeight() / 2 - 100, 400, 200);
        g.setColour (juce::Colour (0xE0606666));
        g.fillRoundedRectangle (box.toFloat(), 10.0f);
        g.setColour (juce::Colour (0xFFF0F0FA));
        g.setFont (20.0f);
        g.drawFittedText (text, box, juce::Justification::centred, 10);
    }
}

void QelAnimatedAboutScreen::mouseDown (const juce::MouseEvent&)
{
    Close();
}

void QelAnimatedAboutScreen::Close()
{
    juce::Desktop::getInstance().getAnimator().fadeOut (this, 250);
}

juce::String QelAnimatedAboutScreen::FormatBuildDate (const juce::String& date, const juce::String& time)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    auto dateTokens = juce::StringArray::fromTokens (date, " ", "");
    dateTokens.removeEmptyStrings(); // the compiler pads one-digit days with a blank
    const auto timeTokens = juce::StringArray::fromTokens (time, ":", "");

    int month = 0;
    if (dateTokens.size() > 0)
        for (int m = 0; m < 12; ++m)
            if (dateTokens[0].equalsIgnoreCase (months[m]))
            {
                month = m;
                break;
            }
    const int day = dateTokens[1].getIntValue();
    const int year = dateTokens[2].getIntValue();
    const int hours = timeTokens[0].getIntValue();
    const int minutes = timeTokens[1].getIntValue();

    return juce::Time (year, month, day, hours, minutes, 0, 0, true).toString (true, false);
}

juce::String QelAnimatedAboutScreen::MakeCreditsText()
{
    return juce::String ("KLAVEX\n"
                         "Electric Clavinet Model\n"
                         "Modelled and programmed by Orvanta\n"
                         "www.orvanta.com\n"
                         "\n")
         + "Version: " + juce::String (Klavex::versionString)
         + " - build date: " + FormatBuildDate (__DATE__, __TIME__) + " ";
}
