/*
 * Tests the text-entry overlay and the labelled text field by driving them as a user would. The
 * fixture lays the overlay over the whole page and shows it once before each test. Its confirm and
 * cancel callbacks are recorded in the fixture's fields, so each test can count which callback
 * fired and with what text. Keys go straight to the inner editor's keyPressed, and messages are
 * pumped afterwards.
 */
#include "ui/MobileStyleTextEditor.h"
#include "ui/TextFieldWithLabel.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using widgettest::DesktopPage;
using widgettest::Mouse;

namespace
{
// The "Save Program as:" entry: an overlay over a 1024 x 512 page.
struct OverlayFixture : public widgettest::PageTest<1024, 512>
{
    MobileStyleTextEditor overlay;
    // Each text given to onConfirm, in order, so a test can tell that it fired exactly once and
    // with which text.
    juce::StringArray confirmed;
    int cancels = 0;

    void SetUp() override
    {
        // The overlay covers the whole page, so a click at (900, 450) still lands on the overlay,
        // beside its editor.
        overlay.setBounds (page.getLocalBounds());
        overlay.onConfirm = [this] (const juce::String& text) { confirmed.add (text); };
        overlay.onCancel = [this] { ++cancels; };
        page.addChildComponent (overlay);
        // The 300 and 30 are used again below as the editor width and height in the clear-button
        // arithmetic.
        overlay.ShowHide (true, "Save Program as:", "Funky Clav", 300, 30);
    }

    void press (int keyCode)
    {
        overlay.getEditor().keyPressed (juce::KeyPress (keyCode));
        widgettest::pump (50); // the editor reports Return and Escape through its message queue
    }
};
} // namespace

TEST_F (OverlayFixture, ShowsTitleAndTextThenTakesFocus)
{
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getTitleLabel().getText(), "Save Program as:");
    EXPECT_EQ (overlay.getEditor().getText(), "Funky Clav");
    // 1024 × 0.46 = 471.04 rounds to 471, and 512 × 0.16 = 81.92 rounds to 82.
    EXPECT_EQ (overlay.getEditor().getBounds().getCentre(), juce::Point<int> (471, 82)); // 46 % and 16 %
    // The y of 67 is 82 − 15, so the 30-pixel OK button sits on the editor's centre line, 5 pixels
    // right of it.
    EXPECT_EQ (overlay.getOkButton().getBounds(), juce::Rectangle<int> (overlay.getEditor().getRight() + 5, 67, 80, 30));

    widgettest::pump (400);
    EXPECT_TRUE (overlay.getEditor().isVisible());
    EXPECT_TRUE (overlay.getEditor().hasKeyboardFocus (true));
}

TEST_F (OverlayFixture, ReturnConfirmsOnce)
{
    // Return reports the edited text, not the text ShowHide put in.
    overlay.getEditor().setText ("Stage Clav");
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (confirmed, juce::StringArray ({ "Stage Clav" }));
    EXPECT_EQ (cancels, 0);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (OverlayFixture, EscapeCancels)
{
    press (juce::KeyPress::escapeKey);
    EXPECT_TRUE (confirmed.isEmpty());
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (OverlayFixture, OkButtonConfirmsAndAClickBesideTheEditorCancels)
{
    widgettest::pump (400);
    mouse.click (overlay.getOkButton().getBounds().getCentre());
    EXPECT_EQ (confirmed, juce::StringArray ({ "Funky Clav" }));

    // The same overlay is shown again, so confirmed still holds its first entry, and the size
    // check below proves that the outside click added nothing.
    overlay.ShowHide (true, "Search:", "wah", 200, 30);
    mouse.click ({ 900, 450 });
    EXPECT_EQ (confirmed.size(), 1);
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (OverlayFixture, ClearButtonEmptiesTheText)
{
    widgettest::pump (400);
    auto& editor = overlay.getEditor();
    const auto button = editor.getClearButtonArea();
    // A 30-pixel square at the right end of the 300-pixel editor, inset 6 on each side: 18 × 18 at
    // x 276.
    EXPECT_EQ (button, juce::Rectangle<float> (300.0f - 30.0f + 6.0f, 6.0f, 18.0f, 18.0f));

    // The clear area is in editor coordinates, so it is offset by the editor's position to give a
    // page point.
    mouse.click (editor.getPosition() + button.getCentre().toInt());
    EXPECT_EQ (editor.getText(), "");
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (confirmed.isEmpty());
}

TEST_F (OverlayFixture, HidingFromOutsideCallsNothing)
{
    // Hiding through ShowHide fires neither callback; only user actions do.
    overlay.ShowHide (false, {}, {}, 0, 0);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (confirmed.isEmpty());
    EXPECT_EQ (cancels, 0);
}

TEST (TextFieldWithLabel, SizesCaptionAndEditorAndReportsEdits)
{
    // The three numbers are caption width, editor width and height, so the total width is 80 + 200
    // = 280.
    TextFieldWithLabel field ("fld", "Name", "start", 80, 200, 30);
    EXPECT_EQ (field.getWidth(), 280);
    EXPECT_EQ (field.getHeight(), 30);
    EXPECT_EQ (field.getEditor().getFont().getHeight(), 24.0f);
    EXPECT_EQ (field.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 80, 30));
    EXPECT_EQ (field.getEditor().getBounds(), juce::Rectangle<int> (80, 0, 200, 30));
    EXPECT_EQ (field.getText(), "start");

    juce::StringArray heard;
    field.onTextChanged = [&] (const juce::String& text) { heard.add ("text " + text); };
    field.onReturn = [&] { heard.add ("return"); };
    field.onEscape = [&] { heard.add ("escape"); };

    // Inserted text reports the whole new text, "start!", not just the inserted character.
    field.getEditor().insertTextAtCaret ("!");
    field.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    field.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    widgettest::pump (50);
    EXPECT_EQ (heard, juce::StringArray ({ "text start!", "return", "escape" }));

    TextFieldWithLabel small ("s", "x", {}, 10, 50, 10);
    // Both font cases are 0.8 of the height: 30 gives 24, and 10 gives 8.
    EXPECT_EQ (small.getEditor().getFont().getHeight(), 8.0f);
}
