/*
 * Exercises QelSlideMenu, a panel that slides in from the left edge of the page over a cover,
 * using a simulated mouse. The fixture fills it with a numbered entry carrying a shortcut, a
 * separator, another numbered entry and one entry numbered -1, and records each reported number. A
 * zero animation time makes showing and hiding immediate unless a test sets one.
 */
#include "ui/QelSlideMenu.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using widgettest::DesktopPage;
using widgettest::Mouse;

namespace
{
struct SlideMenuFixture : public widgettest::PageTest<1024, 512>
{
    QelSlideMenu menu;
    juce::Array<int> chosen;

    void SetUp() override
    {
        menu.setBounds (page.getLocalBounds());
        menu.setMenuColour (juce::Colour (0xff303060));
        menu.setItemHeight (30);
        menu.setAnimationTime (0);
        menu.setPanelSize (200, 512);
        menu.addItem ("Open", 4, "Ctrl+O");
        menu.addItem ("-Files", 0);
        menu.addItem ("Save", 7);
        menu.addItem ("Unnumbered", -1);
        menu.onSelect = [this] (int n) { chosen.add (n); };
        // The menu is added hidden and becomes visible only through Show.
        page.addChildComponent (menu);
    }

    juce::Point<int> entryCentre (int i)
    {
        // Entry bounds are relative to the panel, so the panel's position is added to get a page
        // point.
        return menu.getPanel().getBounds().getPosition() + menu.getEntry (i)->getBounds().getCentre();
    }
};
} // namespace

TEST_F (SlideMenuFixture, OpensWithTheEntriesUnderTheHeaderReportsAnItemAndCloses)
{
    EXPECT_FALSE (menu.isVisible()) << "hidden until opened";
    menu.Show();
    ASSERT_TRUE (menu.isShowing());
    EXPECT_TRUE (menu.getCover().isVisible());
    EXPECT_EQ (menu.getPanel().getBounds(), juce::Rectangle<int> (0, 0, 200, 512));
    // Entries start 35 pixels down, under the header, and follow one another every 30 pixels.
    EXPECT_EQ (menu.getEntry (0)->getBounds(), juce::Rectangle<int> (0, 35, 200, 30));
    EXPECT_EQ (menu.getEntry (1)->getY(), 65);

    mouse.move (entryCentre (2)); // the entry under the pointer lights up
    EXPECT_EQ (menu.getEntry (2)->findColour (juce::Label::backgroundColourId),
               juce::Colour (0xff303060).brighter (0.4f));
    EXPECT_EQ (menu.getEntry (0)->findColour (juce::Label::backgroundColourId), juce::Colours::transparentWhite);

    mouse.click (entryCentre (2));
    EXPECT_EQ (chosen, juce::Array<int> ({ 7 }));
    EXPECT_FALSE (menu.isVisible());
    // Once closed, the panel rests a full panel width off the left edge.
    EXPECT_EQ (menu.getPanel().getBounds(), juce::Rectangle<int> (-200, 0, 200, 512));
}

TEST_F (SlideMenuFixture, SeparatorsIgnoreClicksAndTheCoverOrEscapeOnlyClose)
{
    menu.Show();
    mouse.click (entryCentre (1));
    EXPECT_TRUE (menu.isVisible()) << "a separator does nothing";

    mouse.click ({ 600, 300 }); // on the cover
    EXPECT_FALSE (menu.isVisible());

    menu.Show();
    EXPECT_TRUE (menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &menu));
    EXPECT_FALSE (menu.isVisible());
    EXPECT_TRUE (chosen.isEmpty());
}

TEST_F (SlideMenuFixture, ItemWithoutNumberReportsItsPlaceInTheList)
{
    menu.Show();
    // An entry numbered -1 reports its index in the list instead, here 3.
    mouse.click (entryCentre (3));
    EXPECT_EQ (chosen, juce::Array<int> ({ 3 })); // separators counted
}

TEST_F (SlideMenuFixture, AnimatedMenuSlidesInAndReportsAfterSlidingOut)
{
    menu.setAnimationTime (100);
    menu.Show();
    EXPECT_NE (menu.getPanel().getBounds(), menu.getShownPanelBounds());
    widgettest::pump (350);
    EXPECT_EQ (menu.getPanel().getBounds(), menu.getShownPanelBounds());

    mouse.click (entryCentre (0));
    // With an animation time set, the choice is held back until the panel has slid out.
    EXPECT_TRUE (chosen.isEmpty()) << "reported once the panel has slid out";
    widgettest::pump (350);
    EXPECT_EQ (chosen, juce::Array<int> ({ 4 }));
    EXPECT_FALSE (menu.isVisible());
}

TEST_F (SlideMenuFixture, SeparatorTakesContrastingColourAndNoNumber)
{
    // An item text starting with "-" becomes a separator that shows the rest of the text.
    auto* separator = dynamic_cast<QelSlideMenu::MenuSeparator*> (menu.getEntry (1));
    ASSERT_NE (separator, nullptr);
    EXPECT_EQ (separator->getText(), "Files");
    EXPECT_EQ (separator->getComponentID(), "-2");
    EXPECT_EQ (separator->lineColour, juce::Colour (0xff303060).contrasting (0.25f));

    auto* open = dynamic_cast<QelSlideMenu::MenuLabel*> (menu.getEntry (0));
    ASSERT_NE (open, nullptr);
    EXPECT_EQ (open->shortcut, "Ctrl+O");
    EXPECT_EQ (open->getComponentID(), "4");
}
