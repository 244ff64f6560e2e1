/*
 * A drop-down box drawn as a plain rectangle. Releasing the mouse on it lays out its entries as
 * ClickableLabel rows inside a ListContainerComponent, places that in a Viewport added to the
 * box's own parent, and animates the Viewport open. openList and Hide only start a move; the
 * shared pending state and the timer later run finishOpening or finishClosing. Only finishOpening
 * sets open and attaches the page-wide click watcher, and only finishClosing clears them. Choosing
 * an entry runs setSelectedId, then Hide, then onChange. Optional stars on rows, and a filter row
 * at the top, let the list show only marked entries.
 */
#include "ui/QelCustomComboBox.h"

namespace
{
constexpr int listGutter = 20; // room left of the entries for the selection marker

// The Desktop's animator is shared by every component, so the isAnimating() checks below also see
// animations that are not this list's.
juce::ComponentAnimator& animator() { return juce::Desktop::getInstance().getAnimator(); }
} // namespace

//============================================================================== ClickableLabel
QelCustomComboBox::ClickableLabel::ClickableLabel (const juce::String& text, int id, bool isEnabled, bool isSeparator)
    : juce::Label ({}, text), itemId (id), enabled (isEnabled), separator (isSeparator)
{
}

// The star occupies a strip on the right, height + 6 pixels wide (a 24-pixel row gives 30). An
// empty rectangle here turns off both the star's painting and its click handling.
juce::Rectangle<int> QelCustomComboBox::ClickableLabel::getMarkArea() const
{
    if (! markable || separator)
        return {};
    return getLocalBounds().removeFromRight (getHeight() + 6);
}

void QelCustomComboBox::ClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    // The Viewport scrolls on drag, so a release after a drag is a scroll, not a choice.
    if (e.mouseWasDraggedSinceMouseDown() || ! enabled || separator)
        return;
    // The star is tested before the row's own click, so pressing it toggles the mark without
    // selecting the entry. Copies are used for the same reason as below.
    if (onMarkClick != nullptr && getMarkArea().contains (e.getPosition()))
    {
        const auto id = itemId;
        auto click = onMarkClick;
        click (id);
        return;
    }
    if (onClick == nullptr)
        return;

    // The owner may delete this entry from its change function (refilling the list), so the call
    // works on copies.
    const auto id = itemId;
    auto click = onClick;
    click (id);
}

void QelCustomComboBox::ClickableLabel::paint (juce::Graphics& g)
{
    if (! separator)
    {
        juce::Label::paint (g);
        if (const auto area = getMarkArea(); ! area.isEmpty())
        {
            // A five-pointed star: filled in the entry's colour when marked, an outline otherwise.
            const auto centre = area.toFloat().getCentre();
            // For a 24-pixel row the outer radius is 7.2 and the inner radius 3.24.
            const auto radius = (float) getHeight() * 0.3f;
            juce::Path star;
            star.addStar (centre, 5, radius * 0.45f, radius, 0.0f);
            const auto colour = findColour (juce::Label::textColourId);
            if (marked)
            {
                g.setColour (colour);
                g.fillPath (star);
            }
            else
            {
                g.setColour (colour.withMultipliedAlpha (0.55f));
                g.strokePath (star, juce::PathStrokeType (1.5f));
            }
        }
        return;
    }

    // A separator is a single darker line across the middle of the row, stopping 5 pixels short of
    // the right edge.
    const auto middle = (float) (getHeight() / 2);
    g.setColour (findColour (juce::Label::textColourId).darker (0.4f));
    g.drawLine (0.0f, middle, (float) getWidth() - 5.0f, middle, 2.0f);
}

//============================================================================== list parts
void QelCustomComboBox::ViewportWithOverlay::paintOverChildren (juce::Graphics& g)
{
    const auto outline = findColour (juce::ComboBox::outlineColourId);
    if (outline != juce::Colours::transparentBlack)
    {
        g.setColour (outline);
        g.drawRect (getLocalBounds(), 1);
    }

    // The scroll arrows are left out while anything is animating and when there is nothing to
    // view.
    if (animator().isAnimating() || getViewedComponent() == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (findColour (juce::ComboBox::textColourId).withAlpha ((juce::uint8) 0x80));

    // Content continues below the visible part. For example, a view at 100 with height 200 over
    // 400 pixels of content ends at 300, which is less than 400, so a down arrow is drawn.
    if (getViewPositionY() + getViewHeight() < getViewedComponent()->getHeight())
    {
        juce::Path down;
        down.addArrow ({ w - 10.0f, h - 30.0f, w - 10.0f, h - 4.0f }, 2.0f, 10.0f, 10.0f);
        g.fillPath (down);
    }
    if (getViewPositionY() > 0)
    {
        juce::Path up;
        up.addArrow ({ w - 10.0f, 30.0f, w - 10.0f, 4.0f }, 2.0f, 10.0f, 10.0f);
        g.fillPath (up);
    }
}

void QelCustomComboBox::ListContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ComboBox::backgroundColourId));

    // Zero means no marker. The 11-pixel dot sits in the left gutter beside the selected row.
    if (markerPosition > 0)
    {
        g.setColour (findColour (juce::ComboBox::textColourId));
        g.fillEllipse (6.0f, (float) markerPosition, 11.0f, 11.0f);
    }
}

//============================================================================== the box
QelCustomComboBox::QelCustomComboBox (int animationTimeMs, bool shouldDrawArrow, bool isMenuMode)
    : animationTime (juce::jmax (0, animationTimeMs)), drawArrow (shouldDrawArrow), menuMode (isMenuMode)
{
    listView.setScrollBarsShown (false, false, true, false);
    listView.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    // Focus lets Escape reach the box while its list is open.
    setWantsKeyboardFocus (true);
    // Clicks do not take focus on their own; openList takes it explicitly, and only when the box
    // is showing.
    setMouseClickGrabsKeyboardFocus (false);
    addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

QelCustomComboBox::~QelCustomComboBox()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeKeyListener (this);
    // The timer and animation are stopped before the list is detached, so no callback reaches a
    // half-destroyed box.
    stopTimer();
    animator().cancelAnimation (&listView, false);

    if (listParent != nullptr)
    {
        listParent->removeMouseListener (&pageClickWatcher);
        // The Viewport is a member of the box but a child of the parent, so it has to be taken out
        // of the parent before the box goes.
        listParent->removeChildComponent (&listView);
    }
    listView.setViewedComponent (nullptr, false);
}

void QelCustomComboBox::addItem (const juce::String& text, int itemId, bool enabled, juce::Colour colour, bool marked)
{
    // An entry whose text is "-" becomes a separator.
    auto* item = items.add (new ClickableLabel (text, itemId, enabled, text == "-"));
    item->setEnabled (enabled);
    item->marked = marked;
    prepareMarks (*item);
    // A transparent colour means "follow the box's text colour". colourChanged keeps these rows in
    // step with the box.
    item->usesBoxTextColour = colour == juce::Colours::transparentBlack;
    item->setColour (juce::Label::textColourId,
                     item->usesBoxTextColour ? findColour (juce::ComboBox::textColourId) : colour);

    // Disabled rows and separators get no click handler, so they can never select anything.
    if (enabled && ! item->isSeparator())
        item->onClick = [this] (int id) { itemClicked (id); };
}

// onMarkClick is reset on every call, so turning marks off removes the star callbacks from
// existing rows.
void QelCustomComboBox::prepareMarks (ClickableLabel& item)
{
    item.markable = markable;
    item.onMarkClick = nullptr;
    if (! markable || item.isSeparator())
        return;
    // onMarkClicked is read when the click happens, so it may be assigned after the entries are
    // added.
    item.onMarkClick = [this] (int id) { if (auto mark = onMarkClicked) mark (id); };
}

void QelCustomComboBox::setMarkable (bool shouldShowMarks, const juce::String& filterText)
{
    markable = shouldShowMarks;
    for (auto* item : items)
        prepareMarks (*item);
    filterRow.setText (filterText, juce::dontSendNotification);
    filterRow.markable = markable;
    filterRow.marked = markedOnly;
    filterRow.onMarkClick = nullptr;
    // The whole row switches the filter; the list stays open.
    filterRow.onClick = [this] (int) {
        setShowMarkedOnly (! markedOnly);
        if (auto change = onMarkedOnlyChange)
            change (markedOnly);
    };
}

// Every entry with this id is updated. Only a repaint follows, so which rows the marked-only
// filter shows changes at the next layout.
void QelCustomComboBox::setItemMarked (int itemId, bool marked, juce::Colour colour)
{
    for (auto* item : items)
    {
        if (item->itemId != itemId)
            continue;
        item->marked = marked;
        item->usesBoxTextColour = colour == juce::Colours::transparentBlack;
        item->setColour (juce::Label::textColourId,
                         item->usesBoxTextColour ? findColour (juce::ComboBox::textColourId) : colour);
        item->repaint();
    }
}

// When the list is attached, rows are laid out again and the list jumps to its new bounds with no
// animation. Any pending open or close is dropped, and the list ends up open.
void QelCustomComboBox::setShowMarkedOnly (bool shouldShowMarkedOnly)
{
    markedOnly = shouldShowMarkedOnly;
    filterRow.marked = markedOnly;
    filterRow.repaint();
    if (! isListAttached())
        return;
    layOutRows();
    animator().cancelAnimation (&listView, false);
    pending = Pending::nothing;
    stopTimer();
    listView.setBounds (openBounds());
    finishOpening();
}

// selectedId and currentText are left as they were, so the box keeps showing its old text.
void QelCustomComboBox::clear()
{
    items.clear();
    listContainer.markerPosition = 0;
    listContainer.repaint();
}

// Every entry with a matching id is flagged as selected, and the text of the last match is shown.
// If nothing matches, the shown text stays unchanged.
void QelCustomComboBox::setSelectedId (int itemId)
{
    selectedId = itemId;

    for (auto* item : items)
    {
        item->selected = item->itemId == itemId;
        if (item->selected)
            currentText = item->getText();
    }
    repaint();
}

void QelCustomComboBox::itemClicked (int itemId)
{
    // The list starts closing before onChange runs, so the owner's callback sees it already on its
    // way out.
    setSelectedId (itemId);
    Hide();
    repaint();

    // The owner may refill the list or delete the box from here.
    if (auto change = onChange)
        change();
}

//============================================================================== opening and closing
void QelCustomComboBox::mouseUp (const juce::MouseEvent&)
{
    // While opening, open is still false: a click counts as a click on a closed box.
    if (open)
        Hide();
    else
        openList();
}

// finishOpening registers this watcher on the whole page with nesting, so it sees releases on any
// component there.
void QelCustomComboBox::PageClickWatcher::mouseUp (const juce::MouseEvent& e)
{
    // Releases on the list belong to its entries, and the box handles its own.
    if (e.originalComponent == &box || box.isPartOfList (e.originalComponent))
        return;
    box.Hide();
}

bool QelCustomComboBox::isPartOfList (const juce::Component* c) const
{
    return c != nullptr && (c == &listView || listView.isParentOf (c));
}

int QelCustomComboBox::layOutRows()
{
    // A zero or negative itemHeight or itemWidth falls back to the box's own size. The font is 10
    // pixels shorter than the row (24 gives 14), with 0.1 as the floor for rows under 11.
    const int h = itemHeight >= 1 ? itemHeight : getHeight();
    const int w = itemWidth >= 1 ? itemWidth : getWidth();
    const auto itemFontHeight = h < 11 ? 0.1f : juce::jmin (10000.0f, (float) (h - 10));
    int firstSelected = -1;
    // Returns the row index of the first visible selected entry, or -1. The filter row, when
    // present, is row 0.
    int row = 0;

    // The labels are only detached here, not deleted.
    listContainer.removeAllChildren();
    const auto place = [&] (ClickableLabel& item) {
        listContainer.addAndMakeVisible (item);
        item.setBounds (listGutter, row * h, w - listGutter, h);
        item.setFont (juce::Font (itemFontHeight));
        // The text keeps clear of the star.
        item.setBorderSize ({ 1, 5, 1, item.markable ? item.getMarkArea().getWidth() + 5 : 5 });
        ++row;
    };
    if (markable)
    {
        // Dimmer than the entries: it is a switch, not a program.
        filterRow.setColour (juce::Label::textColourId, findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.7f));
        place (filterRow);
        filterRow.setFont (juce::Font (itemFontHeight, juce::Font::italic));
    }
    for (auto* item : items)
    {
        if (markedOnly && markable && ! item->marked)
            continue;
        if (firstSelected < 0 && item->selected)
            firstSelected = row;
        place (*item);
    }

    // This centres the dot on the selected row: with h 24 and row 2, the result is 72 − 5 − 12 =
    // 55. It is 0 in menu mode, with no selection, or when the selected entry is filtered out.
    listContainer.markerPosition = (! menuMode && selectedId > 0 && firstSelected >= 0) ? h * (firstSelected + 1) - 5 - h / 2 : 0;
    // The product is taken in 64 bits and capped at 2^28, so a huge row count cannot overflow an
    // int.
    listContainer.setSize (w, (int) juce::jmin ((juce::int64) h * row, (juce::int64) 1 << 28));
    listContainer.repaint();
    return firstSelected;
}

// Example: a page 400 high with the box at y 300 and h 24 gives t 324 and 76 pixels of room below.
// 300 is not less than 76, so a list 200 high does not fit below and opens above, with top 100 and
// height 200. The result also sets openedAbove, which openList and Hide read.
juce::Rectangle<int> QelCustomComboBox::openBounds()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return {};
    const int h = itemHeight >= 1 ? itemHeight : getHeight();
    const int w = itemWidth >= 1 ? itemWidth : getWidth();

    // Below when there is more room below than the box's distance from the top, or when the list
    // fits below; above otherwise. Either way the list stays inside the page.
    const int y = getY();
    const int c = listContainer.getHeight();
    const int pageHeight = parent->getHeight();
    const int t = y + h;
    int top, height;
    openedAbove = ! (y < pageHeight - t || c < pageHeight - t || forceOpenBelow);

    if (openedAbove)
    {
        top = juce::jmax (y - c, 0);
        height = y - top;
    }
    else
    {
        top = t;
        // Below the box, the height is cut off at the page bottom and never goes negative.
        height = juce::jmax (0, juce::jmin (pageHeight, t + c) - t);
    }

    // A list wider than the box is kept from running past the page's right edge.
    const int width = juce::jmin (w, parent->getWidth());
    // x is kept between 0 and the last position at which the list still fits.
    const int x = juce::jlimit (0, juce::jmax (0, parent->getWidth() - width), getX());
    return { x, top, width, height };
}

void QelCustomComboBox::openList()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    copyColoursToList();
    const int h = itemHeight >= 1 ? itemHeight : getHeight();
    // Layout must come first, because openBounds reads the container height it sets.
    const int firstSelected = layOutRows();
    const auto target = openBounds();

    listView.setViewedComponent (&listContainer, false);
    // The list starts at zero height, on the box's top edge when opening above or at its final top
    // when opening below, so the animation grows it out from the box.
    listView.setBounds (getX(), openedAbove ? getY() : target.getY(), getWidth(), 0);
    // Scrolls so that the selected row is at the top; -1 becomes 0.
    listView.setViewPosition (0, juce::jmax (0, firstSelected) * h);
    listView.setAlpha (1.0f);
    parent->addAndMakeVisible (listView);
    listParent = parent;

    if (isShowing())
        grabKeyboardFocus();

    moveListView (target);
    // The timer fires once, after the animation time, and runs finishOpening. Without animation
    // that happens immediately.
    pending = Pending::finishOpening;
    if (animationTime > 0 && isShowing())
        startTimer (animationTime);
    else
        finishOpening();
}

void QelCustomComboBox::Hide()
{
    if (! isListAttached())
        return;

    // The list collapses toward the box's top edge when it opened above, or toward its bottom edge
    // when it opened below. open stays true until finishClosing runs.
    moveListView ({ getX(), openedAbove ? getY() : getBottom(), getWidth(), 0 });
    pending = Pending::finishClosing;
    if (animationTime > 0 && isShowing())
        startTimer (animationTime);
    else
        finishClosing(); // nothing to watch while the page is hidden
}

void QelCustomComboBox::moveListView (juce::Rectangle<int> target)
{
    if (animationTime > 0 && isShowing())
    {
        animator().animateComponent (&listView, target, 1.0f, animationTime, false, 1.0, 1.0);
        return;
    }
    // Cancelling first stops an earlier animation from overriding these bounds.
    animator().cancelAnimation (&listView, false);
    listView.setBounds (target);
}

void QelCustomComboBox::timerCallback()
{
    if (pending == Pending::finishOpening)
        finishOpening();
    else if (pending == Pending::finishClosing)
        finishClosing();
}

void QelCustomComboBox::finishOpening()
{
    stopTimer();
    pending = Pending::nothing;
    if (listParent == nullptr)
        return;

    // The watcher attaches only now, so a click on the page during opening does not close the
    // list.
    listParent->addMouseListener (&pageClickWatcher, true);
    open = true;
    listView.repaint();
}

void QelCustomComboBox::finishClosing()
{
    stopTimer();
    pending = Pending::nothing;
    animator().cancelAnimation (&listView, false);

    if (listParent != nullptr)
    {
        listParent->removeMouseListener (&pageClickWatcher);
        listParent->removeChildComponent (&listView);
    }
    listParent = nullptr;
    open = false;
}

//============================================================================== keys, focus, colours
bool QelCustomComboBox::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Escape also works while the list is still animating, because the check is for attachment and
    // not for open.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) && isListAttached())
    {
        Hide();
        return true;
    }
    return false;
}

void QelCustomComboBox::globalFocusChanged (juce::Component* focused)
{
    // Losing focus to nothing, to the box or to the list itself keeps the list open. During any
    // animation it also stays open.
    if (focused == nullptr || focused == this || isPartOfList (focused))
        return;
    if (open && isShowing() && ! animator().isAnimating())
        Hide();
}

void QelCustomComboBox::colourChanged()
{
    copyColoursToList();
    const auto text = findColour (juce::ComboBox::textColourId);
    for (auto* item : items)
        if (item->usesBoxTextColour)
            item->setColour (juce::Label::textColourId, text);
    repaint();
}

// The list lives under the box's parent, not under the box, so it cannot look up the box's colours
// and must be given copies.
void QelCustomComboBox::copyColoursToList()
{
    using CB = juce::ComboBox;
    listContainer.setColour (CB::backgroundColourId, findColour (CB::backgroundColourId));
    listContainer.setColour (CB::textColourId, findColour (CB::textColourId));
    listView.setColour (CB::textColourId, findColour (CB::textColourId));
    listView.setColour (CB::outlineColourId, findColour (CB::outlineColourId));
}

void QelCustomComboBox::paint (juce::Graphics& g)
{
    if (menuMode)
        return; // an invisible click area over whatever lies beneath

    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (findColour (juce::Label::backgroundColourId));
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, w, h, 1);

    g.setColour (findColour (juce::ComboBox::textColourId));
    if (drawArrow)
    {
        // The chevron is 14 pixels wide, ending 13 pixels from the right edge.
        const auto middle = (float) (h / 2);
        juce::Path chevron;
        chevron.startNewSubPath ((float) (w - 27), middle - 2.0f);
        chevron.lineTo ((float) (w - 20), middle + 3.0f);
        chevron.lineTo ((float) (w - 13), middle - 2.0f);
        g.strokePath (chevron, juce::PathStrokeType (2.0f));
    }

    // The text is three quarters of the box height minus 8, with a floor of 8. A 24-pixel box
    // gives a 12-pixel font.
    g.setFont (font.withHeight ((float) juce::jmax (h - 8, 8) * 0.75f));
    g.drawFittedText (currentText, 2, 2, w - 4, h - 4, juce::Justification::centredLeft, 1);
}
