/*
 * Exercises QelTableList on a test page. The table asks its owner for cell text through cellText,
 * reports edits through onCellEdited and right clicks through onPopupClick, and can host
 * owner-made components in a custom column. Tests cover the row count, selection modes, the mobile
 * style's edit overlay, read-only mode, and row and text colours. The fixture's edit callback
 * writes into values, so a cell reread after an edit shows the new text.
 */
#include "ui/QelTableList.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using widgettest::DesktopPage;
using widgettest::Mouse;

namespace
{
// A 3-column table (name, value, custom) with 20-pixel rows and no header, at (0, 0) on the page.
struct TableFixture : public widgettest::PageTest<400, 300>
{
    QelTableList list;
    juce::StringArray names { "Alpha", "Beta", "Gamma", "Delta" };
    juce::StringArray values { "1", "2", "3", "4" };
    juce::Array<int> popups;
    juce::StringArray edits;

    void SetUp() override
    {
        list.setBounds (0, 0, 300, 200);
        list.setHeaderHeight (0);
        list.setRowHeight (20);
        // Column IDs start at 1. Name is column 1 and is painted; Value is column 2 and is shown
        // as editable text cells carrying the tooltip given here.
        list.addColumn ("Name", 100);
        list.addColumn ("Value", 80, false, "the value");
        list.cellText = [this] (int column, int row) { return column == 1 ? names[row] : values[row]; };
        list.onCellEdited = [this] (int column, int row, const juce::String& text) {
            edits.add (juce::String (column) + ":" + juce::String (row) + "=" + text);
            values.set (row, text);
        };
        list.onPopupClick = [this] (int row) { popups.add (row); };
        list.setNumRows (4);
        page.addAndMakeVisible (list);
    }

    QelTableList::EditableTextCustomComponent* valueCell (int row)
    {
        return dynamic_cast<QelTableList::EditableTextCustomComponent*> (list.getTable().getCellComponent (2, row));
    }

    // Centres of a cell of column 1 (painted) and of column 2 (a text cell component).
    static juce::Point<int> nameAt (int row) { return { 50, row * 20 + 10 + 2 }; }
    static juce::Point<int> valueAt (int row) { return { 140, row * 20 + 10 + 2 }; }
};
} // namespace

TEST (QelTableList, DefaultCellTextNamesRowAndColumn)
{
    QelTableList list;
    // Without an owner function a cell reads as row x column, so row 3 of column 1 gives "3x1".
    EXPECT_EQ (list.cellText (1, 3), "3x1");
    EXPECT_EQ (list.getNumRows(), 0);
    EXPECT_EQ (list.getCellFont().getHeight(), 14.0f);
}

TEST_F (TableFixture, AsksItsOwnerForCellsAndFollowsTheRowCount)
{
    for (int row = 0; row < 4; ++row)
    {
        auto* cell = valueCell (row);
        ASSERT_NE (cell, nullptr) << row;
        EXPECT_EQ (cell->getText(), values[row]);
        EXPECT_EQ (cell->getTooltip(), "the value");
    }
    EXPECT_EQ (dynamic_cast<QelTableList::EditableTextCustomComponent*> (list.getTable().getCellComponent (1, 0)), nullptr)
        << "column 1 is painted, not a text cell";

    values.set (1, "changed");
    // setNumRows refreshes the table: row 1 rereads its text, and row 2, now past the end, has no
    // cell component.
    list.setNumRows (2);
    EXPECT_EQ (valueCell (1)->getText(), "changed");
    EXPECT_EQ (valueCell (2), nullptr);
    EXPECT_EQ (list.getCellFont().getHeight(), 14.0f);
}

TEST_F (TableFixture, ReportsInPlaceEdits)
{
    auto* cell = valueCell (2);
    ASSERT_NE (cell, nullptr);
    cell->showEditor();
    ASSERT_NE (cell->getCurrentTextEditor(), nullptr);
    cell->getCurrentTextEditor()->setText ("42");
    // hideEditor (false) keeps the typed text, so the edit is reported as column 2, row 2, "42".
    cell->hideEditor (false);
    EXPECT_EQ (edits, juce::StringArray ({ "2:2=42" }));
}

TEST_F (TableFixture, RightClickReportsTheSelectedRowOrMinusOne)
{
    // Selection is off by default, so a right click reports -1 whatever row it hits.
    mouse.click (nameAt (2), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (popups, juce::Array<int> ({ -1 })) << "no selection allowed: nothing is selected";

    list.setSelectionMode (QelTableList::Selection::single);
    mouse.click (nameAt (1));
    mouse.click (nameAt (1), juce::ModifierKeys::rightButtonModifier);
    // The popup reports the selected row, not the row clicked: a right click below the rows still
    // gives 1 while row 1 stays selected.
    mouse.click ({ 50, 150 }, juce::ModifierKeys::rightButtonModifier); // below the rows
    EXPECT_EQ (popups, juce::Array<int> ({ -1, 1, 1 }));

    list.getTable().deselectAllRows();
    mouse.click ({ 50, 150 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (popups.getLast(), -1);
}

TEST_F (TableFixture, SelectionModesReportChanges)
{
    juce::Array<int> selections;
    list.onSelectionChanged = [&] (int row) { selections.add (row); };

    // With selection off, a click neither selects a row nor calls onSelectionChanged.
    mouse.click (nameAt (0));
    EXPECT_EQ (list.getTable().getNumSelectedRows(), 0);
    EXPECT_TRUE (selections.isEmpty());

    list.setSelectionMode (QelTableList::Selection::multi);
    mouse.click (nameAt (0));
    // In multi mode, shift-click extends the selection from row 0 to row 2, three rows in all, and
    // reports the last row clicked.
    mouse.click (nameAt (2), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (list.getTable().getNumSelectedRows(), 3);
    EXPECT_EQ (selections.getLast(), 2);
}

TEST_F (TableFixture, MobileStyleSelectsOnClickAndEditsInTheOverlay)
{
    list.setMobileStyle (true);
    list.setSelectionMode (QelTableList::Selection::single);
    list.getTable().updateContent();
    auto* overlay = list.getMobileEditor();
    ASSERT_NE (overlay, nullptr);

    // In mobile style, a first click on an unselected row only selects it. The flagged second
    // click on the now selected row opens the overlay, titled with the row's name and the column
    // title and holding the cell's value.
    mouse.click (valueAt (3));
    EXPECT_TRUE (list.getTable().isRowSelected (3));
    EXPECT_FALSE (overlay->isVisible());

    mouse.click (valueAt (1));
    mouse.click (valueAt (1), juce::ModifierKeys::leftButtonModifier, true);
    ASSERT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getTitleLabel().getText(), "Beta - Value: ");
    EXPECT_EQ (overlay->getEditor().getText(), "2");
    EXPECT_EQ (overlay->getEditor().getWidth(), 100); // column width + 20

    overlay->getEditor().setText ("twenty");
    // ConfirmChange reports the edit just like an in-place one, and the cell is then refreshed
    // from values.
    overlay->ConfirmChange();
    EXPECT_EQ (edits, juce::StringArray ({ "2:1=twenty" }));
    EXPECT_EQ (valueCell (1)->getText(), "twenty");
}

TEST_F (TableFixture, ReadOnlyCellsIgnoreTheMouse)
{
    // Read-only mode ignores both clicks, so no overlay opens, and it turns off editing on double
    // click.
    list.setReadOnly (true);
    list.setMobileStyle (true);
    mouse.click (valueAt (1));
    mouse.click (valueAt (1), juce::ModifierKeys::leftButtonModifier, true);
    EXPECT_FALSE (list.getMobileEditor()->isVisible());
    EXPECT_FALSE (valueCell (1)->isEditableOnDoubleClick());
}

TEST_F (TableFixture, CustomColumnCellsComeFromTheOwner)
{
    // addColumn returns the new column's ID. setCustomColumn makes that column's cells from the
    // factory, and onCustomCellRefresh is called with the rows' cells after updateContent.
    const int id = list.addColumn ("Level", 60);
    juce::Array<int> refreshedRows;
    list.setCustomColumn (id, [] (int) { return std::make_unique<juce::Slider>(); });
    list.onCustomCellRefresh = [&] (juce::Component* cell, int column, int row) {
        EXPECT_NE (dynamic_cast<juce::Slider*> (cell), nullptr);
        EXPECT_EQ (column, id);
        refreshedRows.addIfNotAlreadyThere (row);
    };
    list.getTable().updateContent();
    EXPECT_NE (dynamic_cast<juce::Slider*> (list.getTable().getCellComponent (id, 3)), nullptr);
    EXPECT_TRUE (refreshedRows.contains (3));
}

TEST_F (TableFixture, RowColoursAlternateAndTextContrasts)
{
    list.setTableBackground (juce::Colour (0xff202020));
    list.setSelectionMode (QelTableList::Selection::single);
    list.getTable().selectRow (1);

    auto picture = list.createComponentSnapshot (list.getLocalBounds(), true);
    // Far right of column 2 holds no text: the row background shows.
    EXPECT_EQ (picture.getPixelAt (250, 0 * 20 + 12), juce::Colour (0xff202020).brighter (0.15f));
    EXPECT_EQ (picture.getPixelAt (250, 2 * 20 + 12), juce::Colour (0xff202020).brighter (0.15f));
    // Unselected rows alternate: rows 0 and 2 show the background brightened by 0.15, and row 3
    // shows the plain background. The selected row 1 takes the contrasting colour instead.
    EXPECT_EQ (picture.getPixelAt (250, 3 * 20 + 12), juce::Colour (0xff202020));
    EXPECT_EQ (picture.getPixelAt (250, 1 * 20 + 12), juce::Colour (0xff202020).contrasting (0.85f));
    // Text is white on unselected rows and drawn in the table background colour on the selected
    // one.
    EXPECT_EQ (list.textColourForRow (false), juce::Colours::white);
    EXPECT_EQ (list.textColourForRow (true), juce::Colour (0xff202020));

    // Column 1's text is painted from cellText; without it the cell stays empty.
    auto countBright = [] (const juce::Image& image) {
        int n = 0;
        for (int y = 60; y < 80; ++y)
            for (int x = 2; x < 98; ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return n;
    };
    EXPECT_GT (countBright (picture), 10);
    list.cellText = nullptr;
    EXPECT_EQ (countBright (list.createComponentSnapshot (list.getLocalBounds(), true)), 0);
}
