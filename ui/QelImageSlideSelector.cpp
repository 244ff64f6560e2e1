/*
 * Shows one frame at a time of a horizontal picture strip inside a viewport. While the user drags
 * the strip, visibleAreaChanged tracks which frame is nearest and reports a change only when a
 * drag caused it. A 200 ms timer, restarted by each scroll, then glides the strip to rest on the
 * current frame. setValue uses the same glide path but clears the drag flag, so nothing is
 * reported.
 */
#include "ui/QelImageSlideSelector.h"

#include "ui/FilmStrip.h"

namespace
{
    constexpr int settleMilliseconds = 200;
}

QelImageSlideSelector::QelImageSlideSelector (const juce::Image& strip, int frames, bool arrows, juce::Colour colourOfArrows)
    : frameCount (FilmStrip::clampFrames (frames, 2, strip.getWidth())),
      frameWidth (strip.getWidth() / frameCount),
      frameHeight (strip.getHeight()),
      showArrows (arrows),
      arrowColour (colourOfArrows)
{
    stripHolder.setImage (strip);
    stripHolder.setBounds (0, 0, strip.getWidth(), strip.getHeight());
    // The viewport does not own the strip holder, which is a member.
    setViewedComponent (&stripHolder, false);
    setScrollBarsShown (false, false, true, true);
    setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    // Mouse events on the picture reach this viewport's handlers, which cancel glides and note
    // drags.
    stripHolder.addMouseListener (this, false);
    setSize (frameWidth, frameHeight);
}

QelImageSlideSelector::~QelImageSlideSelector()
{
    animator.cancelAllAnimations (false);
    stripHolder.removeMouseListener (this);
}

void QelImageSlideSelector::setValue (double value)
{
    const auto index = FilmStrip::frameForProportion (juce::jlimit (0.0, 1.0, value), frameCount);
    if (index == currentIndex)
        return;

    currentIndex = index;
    draggedByUser = false;
    targetOffset = index * getWidth();
    // The glide starts when the timer fires, not at once.
    startTimer (settleMilliseconds);
}

void QelImageSlideSelector::mouseDown (const juce::MouseEvent&)
{
    // Grabbing the strip stops a glide in progress, so the drag starts from where the strip is.
    animator.cancelAllAnimations (false);
}

void QelImageSlideSelector::mouseDrag (const juce::MouseEvent&)
{
    draggedByUser = true;
}

void QelImageSlideSelector::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
    {
        draggedByUser = true;
        startTimer (settleMilliseconds);
    }
}

void QelImageSlideSelector::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    const auto width = getWidth();
    // Example: a width of 100 and a visible area starting at x 260 give 2.6, which rounds to frame
    // 3.
    const auto index = width > 0 ? juce::roundToInt ((double) area.getX() / width) : 0;

    if (index != currentIndex)
    {
        currentIndex = juce::jlimit (0, frameCount - 1, index);
        // Only the first frame change after a drag is reported; the flag is cleared so the glide
        // that follows stays silent.
        if (draggedByUser && onChange != nullptr)
        {
            draggedByUser = false;
            onChange (currentIndex);
        }
    }

    stopTimer();
    // While a drag is still scrolling, the glide waits; it starts 200 ms after the last scroll.
    if (! isCurrentlyScrollingOnDrag())
        startTimer (settleMilliseconds);
}

void QelImageSlideSelector::timerCallback()
{
    stopTimer();
    // A glide already running is left alone. The strip's movement calls visibleAreaChanged, which
    // restarts the timer when no drag is in progress.
    if (animator.isAnimating())
        return;

    targetOffset = getWidth() * currentIndex;
    // Moving the held strip to minus the frame offset scrolls the viewport to that frame.
    animator.animateComponent (&stripHolder, stripHolder.getBounds().withPosition (-targetOffset, 0),
                               1.0f, settleMilliseconds, false, 0.0, 0.0);
}

void QelImageSlideSelector::paintOverChildren (juce::Graphics& g)
{
    if (! showArrows)
        return;

    g.setColour (arrowColour);
    const auto w = (float) getWidth();
    const auto middle = (float) getHeight() / 2.0f;
    const auto headWidth = (float) getHeight() / 4.0f;

    juce::Path arrows;
    // A right arrow shows when a later frame exists, and a left arrow when an earlier one does.
    if (currentIndex < frameCount - 1)
        arrows.addArrow ({ w - 10.0f, middle, w, middle }, 0.0f, headWidth, 10.0f);
    if (currentIndex > 0)
        arrows.addArrow ({ 10.0f, middle, 0.0f, middle }, 0.0f, headWidth, 10.0f);
    g.fillPath (arrows);
}
