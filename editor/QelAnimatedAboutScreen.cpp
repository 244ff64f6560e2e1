#include "editor/QelAnimatedAboutScreen.h"

#include "editor/RendererTarget.h"
#include "engine/ProcessorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// Four points side by side in one vector, and four vectors in flight at once, so the processor
// overlaps their dependency chains. GCC's vectors: a clone of the code below for processors with
// AVX2 is picked at start-up, the others run the same code on narrower registers. Every lane does
// exactly the arithmetic of a point iterated alone (no fused multiply-add), so the picture is the
// same on every processor.
#define WITH_AN_AVX2_CLONE KLAVEX_CLONES ("avx2", "default")
#define WITH_AN_AVX512_CLONE KLAVEX_CLONES ("arch=x86-64-v4", "avx2", "default")

using Doubles = double __attribute__ ((vector_size (32)));
using Lanes = long long __attribute__ ((vector_size (32)));
constexpr int vectors = 4, pointsPerVector = 4, pointsPerGroup = vectors * pointsPerVector;

// Escape counts of `count` (a multiple of 16) neighbouring points of one row under z <- z^2 + c:
// the number of steps completed before the one that leaves the radius-2 circle, or maxIterations
// for points that stay inside. Escaped points keep stepping unseen (towards infinity, then NaN);
// their count is already taken.
WITH_AN_AVX2_CLONE
void EscapeCountsPortable (const double* startX, int count, double startY, double cx, double cy, int* counts)
{
    constexpr long long limit = QelAnimatedAboutScreen::maxIterations;
    for (int first = 0; first < count; first += pointsPerGroup)
    {
        Doubles x[vectors], y[vectors], xx[vectors], yy[vectors];
        Lanes steps[vectors];
        for (int v = 0; v < vectors; ++v)
        {
            const double* start = startX + first + v * pointsPerVector;
            x[v] = Doubles { start[0], start[1], start[2], start[3] };
            y[v] = Doubles {} + startY;
            xx[v] = x[v] * x[v];
            yy[v] = y[v] * y[v];
            steps[v] = Lanes {} + limit;
        }
        // Two steps at a time, the lanes' counts settled after the second: c of this screen has
        // |c| < 0.91, so a point outside the circle after one step is far outside after the next
        // (|z|^2 > (4 - 0.91)^2), and a lane out after two left at the first if it was out then.
        static_assert (limit % 2 == 0);
        for (long long step = 0; step < limit; step += 2)
        {
            Lanes inside = {};
            for (int v = 0; v < vectors; ++v)
            {
                Doubles nx = xx[v] - yy[v] + cx;
                y[v] = 2.0 * x[v] * y[v] + cy;
                x[v] = nx;
                const Doubles xxFirst = x[v] * x[v], yyFirst = y[v] * y[v];
                nx = xxFirst - yyFirst + cx;
                y[v] = 2.0 * x[v] * y[v] + cy;
                x[v] = nx;
                xx[v] = x[v] * x[v];
                yy[v] = y[v] * y[v];
                const Lanes counting = steps[v] == limit;
                const Lanes outAfterTwo = (xx[v] + yy[v] > 4.0) & counting;
                const Lanes outAfterOne = (xxFirst + yyFirst > 4.0) & outAfterTwo; // -1 where true
                steps[v] = outAfterTwo ? (Lanes {} + (step + 1)) + outAfterOne : steps[v];
                inside |= counting & ~outAfterTwo;
            }
            if ((inside[0] | inside[1] | inside[2] | inside[3]) == 0)
                break;
        }
        for (int v = 0; v < vectors; ++v)
            for (int l = 0; l < pointsPerVector; ++l)
                counts[first + v * pointsPerVector + l] = static_cast<int> (steps[v][l]);
    }
}
#if defined(__x86_64__)
// The same with eight points to a vector, for processors with AVX-512: two vectors in flight, so
// a group is sixteen points as above. Each lane's arithmetic is the portable code's, operation
// for operation (no fused multiply-add); a mask keeps the lanes not yet escaped.
__attribute__ ((target ("avx512f")))
void EscapeCountsAvx512 (const double* startX, int count, double startY, double cx, double cy, int* counts)
{
    constexpr int wideVectors = 2, lanes = 8;
    static_assert (wideVectors * lanes == pointsPerGroup);
    const __m512d four = _mm512_set1_pd (4.0), two = _mm512_set1_pd (2.0);
    const __m512d cxs = _mm512_set1_pd (cx), cys = _mm512_set1_pd (cy);
    for (int first = 0; first < count; first += pointsPerGroup)
    {
        __m512d x[wideVectors], y[wideVectors], xx[wideVectors], yy[wideVectors];
        __m512i steps[wideVectors];
        __mmask8 inside[wideVectors];
        for (int v = 0; v < wideVectors; ++v)
        {
            x[v] = _mm512_loadu_pd (startX + first + v * lanes);
            y[v] = _mm512_set1_pd (startY);
            xx[v] = _mm512_mul_pd (x[v], x[v]);
            yy[v] = _mm512_mul_pd (y[v], y[v]);
            steps[v] = _mm512_set1_epi64 (QelAnimatedAboutScreen::maxIterations);
            inside[v] = 0xff;
        }
        // Two steps at a time as above; the first step's test only for the lanes out after two.
        static_assert (QelAnimatedAboutScreen::maxIterations % 2 == 0);
        for (long long step = 0; step < QelAnimatedAboutScreen::maxIterations; step += 2)
        {
            unsigned anyInside = 0;
            for (int v = 0; v < wideVectors; ++v)
            {
                __m512d nx = _mm512_add_pd (_mm512_sub_pd (xx[v], yy[v]), cxs);
                y[v] = _mm512_add_pd (_mm512_mul_pd (_mm512_mul_pd (two, x[v]), y[v]), cys);
                x[v] = nx;
                const __m512d xxFirst = _mm512_mul_pd (x[v], x[v]), yyFirst = _mm512_mul_pd (y[v], y[v]);
                nx = _mm512_add_pd (_mm512_sub_pd (xxFirst, yyFirst), cxs);
                y[v] = _mm512_add_pd (_mm512_mul_pd (_mm512_mul_pd (two, x[v]), y[v]), cys);
                x[v] = nx;
                xx[v] = _mm512_mul_pd (x[v], x[v]);
                yy[v] = _mm512_mul_pd (y[v], y[v]);
                const __mmask8 outAfterTwo = _mm512_mask_cmp_pd_mask (inside[v], _mm512_add_pd (xx[v], yy[v]), four, _CMP_GT_OQ);
                if (outAfterTwo != 0)
                {
                    const __mmask8 outAfterOne = _mm512_mask_cmp_pd_mask (outAfterTwo, _mm512_add_pd (xxFirst, yyFirst), four, _CMP_GT_OQ);
                    steps[v] = _mm512_mask_mov_epi64 (steps[v], outAfterTwo, _mm512_set1_epi64 (step + 1));
                    steps[v] = _mm512_mask_mov_epi64 (steps[v], outAfterOne, _mm512_set1_epi64 (step));
                    inside[v] = (__mmask8) (inside[v] & ~outAfterTwo);
                }
                anyInside |= inside[v];
            }
            if (anyInside == 0)
                break;
        }
        for (int v = 0; v < wideVectors; ++v)
            _mm512_mask_cvtepi64_storeu_epi32 (counts + first + v * lanes, 0xff, steps[v]);
    }
}
#endif

// The widest vectors the processor has, or the portable code when asked.
void EscapeCounts (const double* startX, int count, double startY, double cx, double cy, int* counts,
                   QelAnimatedAboutScreen::Vectors vectorsToUse)
{
#if defined(__x86_64__)
    static const bool withAvx512 = __builtin_cpu_supports ("avx512f");
    if (withAvx512 && vectorsToUse == QelAnimatedAboutScreen::Vectors::widest)
        return EscapeCountsAvx512 (startX, count, startY, cx, cy, counts);
#endif
    juce::ignoreUnused (vectorsToUse);
    EscapeCountsPortable (startX, count, startY, cx, cy, counts);
}

// Linear mix of two premultiplied pixels, two channels per multiply; `w` (0..256) is the share
// of `b`. For one pixel, or for several side by side in a vector (passed by reference: a vector
// passed by value would depend on the processor's registers).
template <typename PixelOrPixels>
inline void Mix (PixelOrPixels& mixed, const PixelOrPixels& a, const PixelOrPixels& b, juce::uint32 w) noexcept
{
    const juce::uint32 v = 256 - w;
    const PixelOrPixels redBlue = (((a & 0x00ff00ffu) * v + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const PixelOrPixels alphaGreen = ((((a >> 8) & 0x00ff00ffu) * v + ((b >> 8) & 0x00ff00ffu) * w)) & 0xff00ff00u;
    mixed = redBlue | alphaGreen;
}

using Pixels = juce::uint32 __attribute__ ((vector_size (32)));
constexpr int pixelsPerVector = 8;

// One row of the target: the mix of two stretched source rows (each padded to whole vectors),
// premultiplied and so already the colour over black, written as RGB.
WITH_AN_AVX2_CLONE
void MixRowsIntoRgb (const juce::uint32* upper, const juce::uint32* lower, juce::uint32 share,
                     juce::uint8* target, int width, int pixelStride)
{
    for (int x = 0; x < width; x += pixelsPerVector)
    {
        Pixels a, b;
        std::memcpy (&a, upper + x, sizeof (a));
        std::memcpy (&b, lower + x, sizeof (b));
        Pixels mixed;
        Mix (mixed, a, b, share);
        const int count = juce::jmin (pixelsPerVector, width - x);
        for (int l = 0; l < count; ++l)
        {
            const juce::uint32 argb = mixed[l];
            auto* pixel = target + (x + l) * pixelStride;
            // Blue, green, red in memory, as the four bytes of the ARGB pixel begin: one store,
            // whose fourth byte the next pixel overwrites (not at the row's end).
            if (pixelStride == 3 && x + l + 1 < width)
                std::memcpy (pixel, &argb, sizeof (argb));
            else
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (0xff, (juce::uint8) (argb >> 16),
                                                                     (juce::uint8) (argb >> 8), (juce::uint8) argb);
        }
    }
}

// The same written as opaque ARGB pixels (the window's picture), sixteen at a time: one vector
// with AVX-512, two or four narrower ones on other processors.
using SixteenPixels = juce::uint32 __attribute__ ((vector_size (64)));

WITH_AN_AVX512_CLONE
void MixRowsIntoArgb (const juce::uint32* upper, const juce::uint32* lower, juce::uint32 share,
                      juce::uint32* target, int width)
{
    constexpr int pixels = 16;
    int x = 0;
    for (; x + pixels <= width; x += pixels)
    {
        SixteenPixels a, b, mixed;
        std::memcpy (&a, upper + x, sizeof (a));
        std::memcpy (&b, lower + x, sizeof (b));
        Mix (mixed, a, b, share);
        mixed |= 0xff000000u;
        std::memcpy (target + x, &mixed, sizeof (mixed));
    }
    for (; x < width; ++x)
    {
        juce::uint32 mixed;
        Mix (mixed, upper[x], lower[x], share);
        target[x] = mixed | 0xff000000u;
    }
}

// A source row stretched to twice its width, as the taps below would stretch it: target pixel
// 2k lies a quarter of a pixel before source pixel k, 2k + 1 a quarter after it. `padded` holds
// source pixel k at k + 1, the edge pixels once more before and after, and whole vectors beyond.
WITH_AN_AVX2_CLONE
void DoubleRow (const juce::uint32* padded, int sourceWidth, juce::uint32* target)
{
    using Order = juce::int32 __attribute__ ((vector_size (32)));
    for (int k = 0; k < sourceWidth; k += pixelsPerVector)
    {
        Pixels before, at, after, even, odd;
        std::memcpy (&before, padded + k, sizeof (before));
        std::memcpy (&at, padded + k + 1, sizeof (at));
        std::memcpy (&after, padded + k + 2, sizeof (after));
        Mix (even, before, at, 192);
        Mix (odd, at, after, 64);
        const Pixels low = __builtin_shuffle (even, odd, Order { 0, 8, 1, 9, 2, 10, 3, 11 });
        const Pixels high = __builtin_shuffle (even, odd, Order { 4, 12, 5, 13, 6, 14, 7, 15 });
        std::memcpy (target + 2 * k, &low, sizeof (low));
        std::memcpy (target + 2 * k + pixelsPerVector, &high, sizeof (high));
    }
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

// Each source row is stretched across once, into one of two rows that hold the pair the current
// target row mixes; the mix down the rows then runs on whole rows, several pixels at a time.
void QelAnimatedAboutScreen::StretchBilinear (const juce::Image& source, const juce::Image::BitmapData& out,
                                              juce::Rectangle<int> area, juce::Rectangle<int> part)
{
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const int sourceWidth = in.width, sourceHeight = in.height;
    part = part.getIntersection (area).getIntersection ({ out.width, out.height });
    if (sourceWidth < 1 || sourceHeight < 1 || part.isEmpty())
        return;

    const int width = area.getWidth();
    const size_t wideSize = (size_t) width + 2 * pixelsPerVector;
    std::vector<juce::uint32> wide (2 * wideSize, 0);
    // Twice as wide, the usual case (the editor's size), has a faster way.
    const bool doubled = width == 2 * sourceWidth;
    std::vector<Tap> columns (doubled ? 0 : (size_t) width);
    for (size_t x = 0; x < columns.size(); ++x)
        columns[x] = TapFor ((int) x, width, sourceWidth);
    std::vector<juce::uint32> padded (doubled ? (size_t) sourceWidth + 2 + pixelsPerVector : 0, 0);
    int sourceRowIn[2] = { -1, -1 };
    const auto stretchedRow = [&] (int sourceRow)
    {
        const int slot = sourceRow & 1;
        auto* row = wide.data() + (size_t) slot * wideSize;
        if (sourceRowIn[slot] != sourceRow)
        {
            const auto* pixels = reinterpret_cast<const juce::uint32*> (in.getLinePointer (sourceRow));
            if (doubled)
            {
                std::memcpy (padded.data() + 1, pixels, (size_t) sourceWidth * sizeof (juce::uint32));
                padded[0] = pixels[0];
                padded[(size_t) sourceWidth + 1] = pixels[sourceWidth - 1];
                DoubleRow (padded.data(), sourceWidth, row);
            }
            else
            {
                for (int x = 0; x < width; ++x)
                {
                    const auto& column = columns[(size_t) x];
                    Mix (row[x], pixels[column.first], pixels[juce::jmin (column.first + 1, sourceWidth - 1)], column.share);
                }
            }
            sourceRowIn[slot] = sourceRow;
        }
        return row;
    };

    const int firstColumn = part.getX() - area.getX();
    for (int y = part.getY(); y < part.getBottom(); ++y)
    {
        const auto row = TapFor (y - area.getY(), area.getHeight(), sourceHeight);
        const auto* upper = stretchedRow (row.first);
        const auto* lower = stretchedRow (juce::jmin (row.first + 1, sourceHeight - 1));
        auto* pixels = out.getPixelPointer (part.getX(), y);
        if (out.pixelStride == 4)
            MixRowsIntoArgb (upper + firstColumn, lower + firstColumn, row.share,
                             reinterpret_cast<juce::uint32*> (pixels), part.getWidth());
        else
            MixRowsIntoRgb (upper + firstColumn, lower + firstColumn, row.share, pixels, part.getWidth(), out.pixelStride);
    }
}

void QelAnimatedAboutScreen::StretchBilinear (const juce::Image& source, juce::Image& target)
{
    const juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);
    StretchBilinear (source, out, target.getBounds(), target.getBounds());
}

QelAnimatedAboutScreen::QelAnimatedAboutScreen()
{
    // Not buffered in an image of its own: every frame draws the whole screen anew, and a buffer
    // would only add a copy of it.
    setOpaque (true);
}

void QelAnimatedAboutScreen::Tick()
{
    textTicks = juce::jmin (textTicks + 1, maxTicks);
    repaint();
}

void QelAnimatedAboutScreen::RenderFractal (Vectors vectorsToUse)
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

    static_assert (fractalWidth % pointsPerGroup == 0);
    constexpr int middleRow = fractalHeight / 2;
    int counts[fractalWidth];
    for (int i = 0; i <= middleRow; ++i)
    {
        EscapeCounts (startX, fractalWidth, 2.0 * i / fractalHeight - 1.0, cx, cy, counts, vectorsToUse);
        auto* row = rowOf (i);
        for (int j = 0; j < fractalWidth; ++j)
            row[j] = palette[(size_t) counts[j]];
    }
    // Column 0 of the lower rows, sixteen points at a time.
    double columnZero[pointsPerGroup];
    std::fill (std::begin (columnZero), std::end (columnZero), startX[0]);
    for (int i = middleRow + 1; i < fractalHeight; ++i)
    {
        auto* row = rowOf (i);
        const auto* mirror = rowOf (fractalHeight - i);
        for (int j = 1; j < fractalWidth; ++j)
            row[j] = mirror[fractalWidth - j];
        EscapeCounts (columnZero, pointsPerGroup, 2.0 * i / fractalHeight - 1.0, cx, cy, counts, vectorsToUse);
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
    DrawFrame (g, Drawing::intoRendererTarget);
}

void QelAnimatedAboutScreen::DrawFrame (juce::Graphics& g, Drawing drawing)
{
    const auto bounds = getLocalBounds();
    if (bounds.isEmpty())
        return;
    const auto target = drawing == Drawing::intoRendererTarget ? FindRendererTarget (g) : std::nullopt;

    // The fractal covers the whole screen with opaque pixels (its interior over black): written
    // straight into the renderer's picture where that is what drawing them would do.
    if (target.has_value())
    {
        const auto area = bounds + target->origin;
        const juce::Image::BitmapData out (target->image, juce::Image::BitmapData::writeOnly);
        for (const auto& part : target->clip)
            StretchBilinear (fractal, out, area, part);
    }
    else
    {
        // The renderer's general transformed drawing costs several times the fractal itself; the
        // same bilinear stretch done here, over black (the screen is opaque, the fractal's
        // interior transparent), leaves a plain copy.
        if (stretched.getWidth() != bounds.getWidth() || stretched.getHeight() != bounds.getHeight())
            stretched = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
        StretchBilinear (fractal, stretched);
        g.drawImageAt (stretched, 0, 0);
    }

    if (isTextBoxShown())
    {
        const juce::Rectangle<int> box (getWidth() / 2 - 200, getHeight() / 2 - 100, 400, 200);
        const juce::Colour boxColour (0xE0606666);
        if (target.has_value())
        {
            juce::Path rounded; // as the renderer's fillRoundedRectangle makes it
            rounded.addRoundedRectangle (box.toFloat(), 10.0f);
            FillPath (*target, rounded, boxColour);
        }
        else
        {
            g.setColour (boxColour);
            g.fillRoundedRectangle (box.toFloat(), 10.0f);
        }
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
