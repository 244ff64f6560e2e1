/*
 * Exercises QelCustomComboBox on a 1024 x 512 test page with a simulated mouse. It checks where
 * the drop-down list opens, and how clicks on entries, separators, the box or the page, and
 * Escape, open, choose or close it. It also checks how an animation time delays the open and
 * closed states, and how marks and the marked-only filter row behave. onChange is counted to check
 * that a choice is reported exactly once, and that outside selection, closing and star clicks
 * report nothing. isListAttached tells whether the list is still present; isOpen tells whether it
 * has finished opening.
 */
#include "ui/QelCustomComboBox.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using widgettest::DesktopPage;
using widgettest::Mouse;

namespace
{
// The program list of the main page: a 240 x 32 box at (392, 20) on a 1024 x 512 page, 30-pixel entries.
struct ComboFixture : public widgettest::PageTest<1024, 512>
{
    QelCustomComboBox box { 0 };
    int changes = 0;

    void SetUp() override
    {
        box.setBounds (392, 20, 240, 32);
        box.setItemHeight (30);
        // The three fixture entries are Alpha (ID 1), a separator added as "-" with ID 0, and
        // Gamma (ID 10).
        box.addItem ("Alpha", 1);
        box.addItem ("-", 0);
        box.addItem ("Gamma", 10);
        box.onChange = [this] { ++changes; };
        page.addAndMakeVisible (box);
    }

    void clickBox() { mouse.click (box.getBounds().getCentre()); }
    /** A click on entry i of the open list. */
    void clickEntry (int i)
    {
        // Aims at the centre of row i: list top plus i * 30 + 15, so row 2 is hit at list top +
        // 75.
        const auto list = box.getListView().getBounds();
        mouse.click ({ list.getCentreX(), list.getY() + i * 30 + 15 });
    }
};
} // namespace

TEST_F (ComboFixture, OpensBelowAndClosesAtOnceWithTimeZero)
{
    clickBox();
    ASSERT_TRUE (box.isOpen());
    EXPECT_FALSE (box.isOpenedAbove());
    // Top = box top + entry height; three entries fit below.
    EXPECT_EQ (box.getListView().getBounds(), juce::Rectangle<int> (392, 50, 240, 90));

    // This fixture sets no animation time, and without one a single click outside closes and
    // detaches the list at once.
    mouse.click ({ 100, 400 }); // anywhere else on the page
    EXPECT_FALSE (box.isOpen());
    EXPECT_FALSE (box.isListAttached());
    EXPECT_EQ (changes, 0);
}

TEST_F (ComboFixture, ReportsTheChosenIdOnceAndSkipsSeparators)
{
    clickBox();
    // A separator row cannot be chosen: the list stays open and nothing is reported.
    clickEntry (1); // the separator
    EXPECT_TRUE (box.isOpen());
    EXPECT_EQ (changes, 0);

    clickEntry (2);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box.getSelectedId(), 10);
    EXPECT_EQ (box.getCurrentText(), "Gamma");
    EXPECT_FALSE (box.isListAttached());

    // Choosing the selected entry again still reports it.
    clickBox();
    clickEntry (2);
    EXPECT_EQ (changes, 2);
}

TEST_F (ComboFixture, ClickOnTheBoxOrEscapeClosesWithoutChoosing)
{
    clickBox();
    clickBox();
    EXPECT_FALSE (box.isListAttached());

    clickBox();
    ASSERT_TRUE (box.isOpen());
    // While the list is open, Escape is consumed, returning true, and closes the list without
    // choosing.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &box));
    EXPECT_FALSE (box.isListAttached());
    EXPECT_EQ (changes, 0);
}

TEST_F (ComboFixture, AnimatesOpenAndClosedOverTheSetTime)
{
    box.setAnimationTime (120);
    clickBox();
    // With 120 ms set, the list is attached at once but counts as open only after it has grown to
    // its full 90 pixels. The 400 ms pump covers the whole animation, both growing and shrinking.
    EXPECT_TRUE (box.isListAttached());
    EXPECT_FALSE (box.isOpen()) << "open only once the list has grown";
    EXPECT_LT (box.getListView().getHeight(), 90);

    widgettest::pump (400);
    EXPECT_TRUE (box.isOpen());
    EXPECT_EQ (box.getListView().getBounds(), juce::Rectangle<int> (392, 50, 240, 90));

    box.Hide();
    EXPECT_TRUE (box.isListAttached()) << "still shrinking";
    widgettest::pump (400);
    EXPECT_FALSE (box.isListAttached());
    EXPECT_FALSE (box.isOpen());
}

TEST_F (ComboFixture, SelectionFromOutsideMarksTheEntryWithoutReporting)
{
    box.setSelectedId (10);
    EXPECT_EQ (box.getCurrentText(), "Gamma");
    EXPECT_TRUE (box.getItem (2)->isSelected());
    EXPECT_FALSE (box.getItem (0)->isSelected());

    // An ID with no entry leaves the shown text alone, unmarks Gamma and reports nothing.
    box.setSelectedId (77); // no such entry: the text stays
    EXPECT_EQ (box.getCurrentText(), "Gamma");
    EXPECT_FALSE (box.getItem (2)->isSelected());

    box.setCurrentText ("Empty Program"); // the owner's own text; the selection stays
    EXPECT_EQ (box.getCurrentText(), "Empty Program");
    EXPECT_EQ (box.getSelectedId(), 77);

    box.setSelectedId (10);
    clickBox();
    // Marker centred on the third row, in the gutter: 30 * 3 - 5 - 15.
    EXPECT_EQ (box.getListContainer().markerPosition, 70);
    EXPECT_EQ (changes, 0);
}

TEST_F (ComboFixture, OwnerMayRefillTheListFromItsChangeFunction)
{
    // The owner empties and refills the list from inside onChange. The box keeps working after its
    // entries vanish under it, and the chosen ID and text survive the clear.
    box.onChange = [this] {
        ++changes;
        box.clear();
        box.addItem ("Fresh", 5);
    };
    clickBox();
    clickEntry (0);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getCurrentText(), "Alpha") << "emptying keeps the selection and its text";
    ASSERT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getItem (0)->getText(), "Fresh");
}

TEST_F (ComboFixture, MenuModeDrawsNothingAndShowsNoMarkerButReports)
{
    // Menu mode paints a fully transparent box, checked on every third pixel, and puts no
    // selection marker in the list, yet choices are still reported.
    box.setMenuMode (true);
    box.setSelectedId (1);
    const auto picture = box.createComponentSnapshot (box.getLocalBounds(), false);
    for (int y = 0; y < picture.getHeight(); y += 3)
        for (int x = 0; x < picture.getWidth(); x += 3)
            ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    clickBox();
    EXPECT_EQ (box.getListContainer().markerPosition, 0);
    clickEntry (2);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box.getSelectedId(), 10);
}

TEST_F (ComboFixture, DrawsFrameArrowAndFill)
{
    box.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white);

    // The top row is the outline and a row inside is the fill, taken from
    // Label::backgroundColourId. The chevron is drawn in the white text colour.
    EXPECT_EQ (widgettest::pixelOf (box, 100, 0), juce::Colours::red);
    EXPECT_EQ (widgettest::pixelOf (box, 100, 20), juce::Colours::blue);
    // The chevron's lowest point: (width - 20, height / 2 + 3).
    EXPECT_EQ (widgettest::pixelOf (box, 220, 18).getBrightness(), 1.0f);

    box.setDrawArrow (false);
    EXPECT_EQ (widgettest::pixelOf (box, 220, 18), juce::Colours::blue);
}

namespace
{
// One box placement. itemWidth 0 means the list takes the box's width; otherwise the list takes
// itemWidth. forceBelow goes to setForceOpenBelow, and expectAbove is the side the list should
// open on.
struct PlacementCase
{
    const char* name;
    juce::Rectangle<int> box;
    int itemWidth;
    int numItems;
    bool forceBelow;
    bool expectAbove;
};
} // namespace

// The list stays inside the page whatever the box's place; it opens above near the bottom edge
// unless forced below.
TEST (QelCustomComboBox, ListStaysInsideThePageNearItsEdges)
{
    const PlacementCase cases[] = {
        { "top", { 10, 20, 200, 30 }, 0, 5, false, false },
        { "bottom", { 10, 480, 200, 30 }, 0, 5, false, true },
        { "bottom, long list", { 10, 480, 200, 30 }, 0, 40, false, true },
        { "bottom, forced below", { 10, 480, 200, 30 }, 0, 5, true, false },
        { "right edge, wide entries", { 900, 20, 100, 30 }, 240, 5, false, false },
        { "bottom right", { 950, 470, 74, 30 }, 300, 3, false, true },
        { "long list at the top", { 10, 20, 200, 30 }, 0, 40, false, false },
    };

    // Each case builds its own page and box, so no state carries over. A 150-pixel list of five
    // entries cannot fit below a box at y 480 on a 512-pixel page, so it opens above with its
    // bottom on the box's top. A 40-entry list, 1200 pixels at full height, must be cut to fit,
    // and a 240-pixel list at x 900 must move left to stay inside the 1024-pixel width.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DesktopPage page (1024, 512);
        Mouse mouse (page);
        QelCustomComboBox box (0);
        box.setBounds (c.box);
        box.setItemHeight (30);
        box.setItemWidth (c.itemWidth);
        box.setForceOpenBelow (c.forceBelow);
        for (int i = 1; i <= c.numItems; ++i)
            box.addItem ("Item " + juce::String (i), i);
        page.addAndMakeVisible (box);

        mouse.click (c.box.getCentre());
        ASSERT_TRUE (box.isOpen());
        const auto list = box.getListView().getBounds();
        EXPECT_EQ (box.isOpenedAbove(), c.expectAbove);
        EXPECT_TRUE (page.getLocalBounds().contains (list)) << list.toString();
        EXPECT_EQ (list.getWidth(), c.itemWidth > 0 ? c.itemWidth : c.box.getWidth());
        if (c.expectAbove)
        {
            EXPECT_EQ (list.getBottom(), c.box.getY());
        }
        page.removeAllChildren();
    }
}

TEST_F (ComboFixture, FocusMovingElsewhereClosesTheList)
{
    juce::TextEditor other;
    other.setBounds (10, 300, 200, 30);
    page.addAndMakeVisible (other);

    clickBox();
    ASSERT_TRUE (box.isOpen());
    widgettest::pump (50); // the desktop reports focus changes asynchronously
    ASSERT_TRUE (box.hasKeyboardFocus (false)) << "the open box takes focus, for Escape";
    EXPECT_TRUE (box.isOpen());

    other.grabKeyboardFocus();
    ASSERT_TRUE (other.hasKeyboardFocus (false));
    widgettest::pump (50);
    EXPECT_FALSE (box.isListAttached());
    EXPECT_EQ (changes, 0);
}

// Marks (the program list's favourites): a star at the right of every entry sets or clears the
// mark without choosing, and the row above the entries shows the marked ones only, the list open.
TEST_F (ComboFixture, StarsMarkWithoutChoosingAndTheFilterRowShowsMarkedOnly)
{
    const juce::Colour yellow (0xFFFDFB30);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    // Delta is added already marked in yellow. With marks on, the list holds a filter row above
    // the four entries.
    box.addItem ("Delta", 11, true, yellow, true);
    box.setMarkable (true, "Marked only");
    juce::Array<int> marks;
    juce::Array<bool> filters;
    box.onMarkClicked = [&] (int id) { marks.add (id); };
    box.onMarkedOnlyChange = [&] (bool only) { filters.add (only); };

    // Page point of the star in a row: 18 pixels in from the list's right edge, at the row's
    // centre.
    const auto starOf = [this] (int row) {
        const auto list = box.getListView().getBounds();
        return juce::Point<int> (list.getRight() - 18, list.getY() + row * 30 + 15);
    };
    // Reads the same spot from a snapshot of the list container, in the container's own
    // coordinates, with the container taken as 240 wide.
    const auto drawnAt = [this] (int row) {
        auto& container = box.getListContainer();
        return container.createComponentSnapshot (container.getLocalBounds()).getPixelAt (240 - 18, row * 30 + 15);
    };

    clickBox();
    ASSERT_TRUE (box.isOpen());
    // Rows: the filter, Alpha, the separator, Gamma, Delta.
    EXPECT_EQ (box.getListView().getHeight(), 150);
    EXPECT_EQ (drawnAt (4), yellow) << "a marked entry's star is filled in its colour";
    EXPECT_EQ (drawnAt (1), juce::Colours::black) << "an unmarked entry's star is an outline";

    // A star click reports the entry's ID and chooses nothing. The owner then marks the entry
    // through setItemMarked, after which its star draws in the given colour.
    mouse.click (starOf (1));
    EXPECT_EQ (marks, juce::Array<int> ({ 1 }));
    EXPECT_TRUE (box.isOpen()) << "a star chooses nothing";
    EXPECT_EQ (changes, 0);
    box.setItemMarked (1, true, yellow);
    EXPECT_EQ (drawnAt (1), yellow);

    EXPECT_EQ (drawnAt (0), juce::Colours::black) << "the filter's star is an outline while all show";
    mouse.click (starOf (0)); // the filter row, star and all
    EXPECT_EQ (filters, juce::Array<bool> ({ true }));
    EXPECT_TRUE (marks.size() == 1) << "the filter row is no entry";
    ASSERT_TRUE (box.isOpen());
    EXPECT_TRUE (box.isShowingMarkedOnly());
    // Filtering keeps the filter row and the two marked entries: 3 * 30 = 90 pixels.
    EXPECT_EQ (box.getListView().getHeight(), 90) << "the filter, Alpha and Delta";
    EXPECT_GT (drawnAt (0).getBrightness(), 0.5f) << "the filter's star is filled while it filters";

    // Row 2 of the filtered list is Delta, so choosing it reports ID 11.
    clickEntry (2);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box.getSelectedId(), 11);

    clickBox();
    EXPECT_EQ (box.getListView().getHeight(), 90) << "the filter stays on";
    // A click anywhere on the filter row, not only on its star, turns the filter off and restores
    // all five rows.
    clickEntry (0);
    EXPECT_EQ (filters, juce::Array<bool> ({ true, false }));
    EXPECT_EQ (box.getListView().getHeight(), 150);
}
