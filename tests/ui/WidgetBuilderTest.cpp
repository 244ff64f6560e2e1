// The builder's entries for the list, menu, table, text-field and keyboard widgets: each built from
// a small layout, driven as a user would, reporting through the interface's callbacks.
#include "UITestSupport.h"
#include "WidgetTestSupport.h"

using UITest::layoutWith;

namespace
{
/** A built interface on the desktop, with its notifications recorded. */
struct BuiltUI : public widgettest::PageTest<400, 300>
{
    // Rebuilt by each build call and added to the page as a child.
    std::unique_ptr<PluginUI> ui;
    UITest::Recorder recorder;

    // Wraps the parameters in a one-page product with code QTST, 400 × 300. The recorder is
    // attached only after parsing, so any notification during parsing goes unrecorded.
    void build (const juce::String& parameters)
    {
        ui = UITest::build (layoutWith (parameters));
        recorder.attach (*ui);
        // At the page origin, interface and page coordinates coincide. resized is called by hand
        // so the children are laid out before the first click.
        ui->setTopLeftPosition (0, 0);
        page.addAndMakeVisible (*ui);
        ui->resized();
    }

    /** A point of a widget, in page coordinates. */
    juce::Point<int> at (juce::Component& widget, juce::Point<int> local) { return page.getLocalPoint (&widget, local); }
    juce::Point<int> centreOf (juce::Component& widget) { return at (widget, widget.getLocalBounds().getCentre()); }

    using Notification = std::tuple<juce::String, juce::String, double>;
};

// The "-" item with ID 0 still takes a row, so the list has four 25-pixel rows. Default picks an
// item by its ID, not by its position.
const char* programList = R"(
<Parameter ID="cmb_Program" Label="Program" Type="CustomComboBox" PosX="100" PosY="20" Width="200" Height="30" Default="11">
  <CustomComboBox ItemHeight="25" TextColor="0xFFFFFF00" LabelBackgroundColor="0xFF000080">
    <Item ID="10" Text="Ten"/><Item ID="0" Text="-"/><Item ID="11" Text="Eleven"/><Item ID="12" Text="Twelve"/>
  </CustomComboBox>
</Parameter>)";
} // namespace

TEST_F (BuiltUI, CustomComboBoxReportsTheChosenIdAndFollowsUpdate)
{
    build (programList);
    auto* box = UITest::find<QelCustomComboBox> (*ui, "cmb_Program");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getCurrentText(), "Eleven") << "Default selects by item ID";
    EXPECT_EQ (box->getAnimationTime(), 0);
    EXPECT_EQ (box->findColour (juce::ComboBox::textColourId), juce::Colour (0xFFFFFF00));
    EXPECT_EQ (box->getItem (0)->findColour (juce::Label::textColourId), juce::Colour (0xFFFFFF00));
    // The Label attribute adds a caption to ui->labels, beside the box.
    ASSERT_EQ (ui->labels.size(), 1);
    EXPECT_EQ (ui->labels[0]->getText(), "Program");

    mouse.click (centreOf (*box));
    ASSERT_TRUE (box->isOpen()) << "no AnimationTime: open at once";
    auto& list = box->getListView();
    // Four rows × 25 = 100, with the "-" row counted.
    EXPECT_EQ (list.getHeight(), 100);
    // y = 3 × 25 + 12 = 87 is inside the fourth row, "Twelve", so the report is its ID, 12.
    mouse.click (at (list, { 100, 3 * 25 + 12 }));
    EXPECT_EQ (recorder.values, (std::vector<Notification> { { "QTST", "cmb_Program", 12.0 } }));
    EXPECT_FALSE (box->isListAttached());

    // 10.9 selects ID 10, so the value is cut toward zero; rounding would have picked Eleven.
    ui->Update ("cmb_Program", 10.9);
    EXPECT_EQ (box->getSelectedId(), 10);
    EXPECT_EQ (box->getCurrentText(), "Ten");
    EXPECT_TRUE (box->getItem (0)->isSelected());
    EXPECT_FALSE (box->getItem (3)->isSelected());
    EXPECT_EQ (recorder.values.size(), 1u) << "Update reports nothing";
}

TEST_F (BuiltUI, MenuModeComboBoxIsAnInvisibleAreaThatReports)
{
    build (R"(<Parameter ID="cmb_FileMenu" Type="CustomComboBox" PosX="10" PosY="10" Width="34" Height="34">
                <CustomComboBox MenuMode="True" ItemWidth="220" ItemHeight="30" AnimationTime="80">
                  <Item ID="1" Text="Initialize Program"/><Item ID="0" Text="-"/><Item ID="11" Text="About"/>
                </CustomComboBox></Parameter>)");
    auto* box = UITest::find<QelCustomComboBox> (*ui, "cmb_FileMenu");
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isMenuMode());
    EXPECT_TRUE (ui->labels.isEmpty()) << "no caption without a Label";

    mouse.click (centreOf (*box));
    // AnimationTime is 80 ms, so the list is only checked after 300 ms of pumping.
    widgettest::pump (300);
    ASSERT_TRUE (box->isOpen());
    // The list width comes from ItemWidth, not from the 34-pixel box.
    EXPECT_EQ (box->getListView().getWidth(), 220);
    // Row 2 at y 75 is "About", since the "-" row takes index 1.
    mouse.click (at (box->getListView(), { 100, 2 * 30 + 15 }));
    EXPECT_EQ (recorder.values, (std::vector<Notification> { { "QTST", "cmb_FileMenu", 11.0 } }));
}

TEST_F (BuiltUI, KeyboardSendsNotesOnItsChannelAndPopupClicksPlayNothing)
{
    build (R"(<Parameter ID="kbd" Type="Keyboard" PosX="0" PosY="100" Width="300" Height="100">
                <Keyboard StartNote="60" EndNote="84" Channel="3" VisibleNotes="0"/></Parameter>)");
    ASSERT_EQ (ui->keyboards.size(), 1);
    auto& keyboard = *ui->keyboards[0];
    // The 300-pixel width divided by 15 keys gives 20.
    EXPECT_EQ (keyboard.getKeyWidth(), 20.0f) << "VisibleNotes 0 counts as 15";
    EXPECT_EQ (keyboard.getMidiChannel(), 3);
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colours::white);

    const auto d = keyboard.getRectangleForKey (62);
    // Ten pixels above the bottom of white key 62, below where black keys reach.
    const auto keyPoint = at (keyboard, { (int) d.getCentreX(), (int) d.getBottom() - 10 });
    // A right click plays nothing.
    mouse.click (keyPoint, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (recorder.midi.empty());

    mouse.click (keyPoint);
    ASSERT_EQ (recorder.midi.size(), 2u);
    // 0x92 is a note-on on MIDI channel 3 (0x90 + 3 − 1); 0x82 below is the matching note-off.
    EXPECT_EQ (recorder.midi[0][0], 0x92);
    EXPECT_EQ (recorder.midi[0][1], 62);
    EXPECT_GT (recorder.midi[0][2], 0);
    EXPECT_EQ (recorder.midi[1][0], 0x82);
    EXPECT_EQ (recorder.midi[1][1], 62);
    // The keyboard reports only MIDI, never a value.
    EXPECT_TRUE (recorder.values.empty());
}

TEST_F (BuiltUI, TableListTakesItsSettingsAndColumns)
{
    build (R"(<Parameter ID="tbl" Type="TableList" PosX="10" PosY="10" Width="300" Height="200">
                <TableList HeaderHeight="20" RowHeight="24" AllowSelection="multi" MobileStyle="true" ReadOnly="false">
                  <Column Title="Name" Width="120" Sortable="true" ToolTip="the name"/>
                  <Column Title="Value" Width="80" ToolTip="the value"/>
                </TableList></Parameter>)");
    auto* list = UITest::find<QelTableList> (*ui, "tbl");
    ASSERT_NE (list, nullptr);
    auto& table = list->getTable();
    EXPECT_EQ (table.getHeaderHeight(), 20);
    EXPECT_EQ (table.getRowHeight(), 24);
    // 18-pixel cell text for 24-pixel rows.
    EXPECT_EQ (list->getCellFont().getHeight(), 18.0f);
    EXPECT_EQ (list->getSelectionMode(), QelTableList::Selection::multi);
    // MobileStyle="true" gives the table its own overlay editor.
    EXPECT_NE (list->getMobileEditor(), nullptr);
    // With no colour given, the table background is black.
    EXPECT_EQ (list->getTableBackground(), juce::Colours::black);
    ASSERT_EQ (list->getNumColumns(), 2);
    auto& header = table.getHeader();
    EXPECT_EQ (header.getColumnName (1), "Name");
    EXPECT_EQ (header.getColumnWidth (2), 80);
    // Column IDs start at 1, in the order the columns are declared, so index 0 holds Name.
    EXPECT_TRUE ((header.getColumnIdOfIndex (0, true) == 1));

    // The owner attaches its data and hears edits through the widget it finds by ID.
    juce::StringArray edits;
    list->onCellEdited = [&] (int column, int row, const juce::String& text) { edits.add (juce::String (column) + "/" + juce::String (row) + " " + text); };
    // The row count comes from the owner, not from the layout; each cell text reads row by column,
    // "1x2" for row 1 of column 2.
    list->setNumRows (3);
    auto* cell = dynamic_cast<QelTableList::EditableTextCustomComponent*> (table.getCellComponent (2, 1));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getText(), "1x2");
    EXPECT_EQ (cell->getTooltip(), "the value");
    mouse.click (centreOf (*cell));
    // After this second click on the cell, the mobile editor shows.
    mouse.click (centreOf (*cell), juce::ModifierKeys::leftButtonModifier, true);
    ASSERT_TRUE (list->getMobileEditor()->isVisible());
    // Confirming unchanged text still reports it as column/row text.
    list->getMobileEditor()->ConfirmChange();
    EXPECT_EQ (edits, juce::StringArray ({ "2/1 1x2" }));
    EXPECT_TRUE (recorder.values.empty()) << "tables report through their own functions";
}

TEST_F (BuiltUI, TextFieldIsCaptionPlusEditorAtItsPlace)
{
    build (R"(<Parameter ID="name" Label="Name" Type="TextField" PosX="10" PosY="20" Width="200" Height="30">
                <TextField LabelWidth="80"/></Parameter>)");
    ASSERT_EQ (ui->textFields.size(), 1);
    auto& field = *ui->textFields[0];
    // The width is 80 + 200, so Width is the editor's width and the caption is added in front of
    // it.
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (10, 20, 280, 30));
    // The child names are the ID with the prefix lbl_ or txe_.
    EXPECT_EQ (field.getLabel().getName(), "lbl_name");
    EXPECT_EQ (field.getEditor().getName(), "txe_name");
    EXPECT_EQ (field.getLabel().getText(), "Name");
    EXPECT_EQ (field.getEditor().getFont().getHeight(), 24.0f);
    // Lookup by ID finds the same object that ui->textFields holds.
    EXPECT_EQ (UITest::find<TextFieldWithLabel> (*ui, "name"), &field);
}

TEST_F (BuiltUI, SlideMenuStartsHiddenOpensAndReportsThroughItsOwnFunction)
{
    build (R"(<Parameter ID="menu_Main" Label="Main menu" Type="SlideMenu" Width="180" Height="300">
                <SlideMenu Color="0xFF204060" ItemHeight="40" ItemSpacing="80" AnimationTime="0">
                  <Item ID="5" Text="Load" Shortcut="L"/><Item ID="0" Text="-"/><Item ID="6" Text="Save"/>
                </SlideMenu></Parameter>)");
    auto* menu = UITest::find<QelSlideMenu> (*ui, "menu_Main");
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->isVisible());
    EXPECT_EQ (menu->getName(), "Main menu");
    // The menu spans the interface; its 180-pixel panel waits just off the left edge, at x −180.
    EXPECT_EQ (menu->getBounds(), ui->getLocalBounds());
    EXPECT_EQ (menu->getHiddenPanelBounds(), juce::Rectangle<int> (-180, 0, 180, 300));
    // ItemHeight also sets the panel's header height.
    EXPECT_EQ (menu->getPanel().headerHeight, 40);
    // The "-" separator counts as one of the three entries.
    ASSERT_EQ (menu->getNumEntries(), 3);

    juce::Array<int> chosen;
    menu->onSelect = [&] (int item) { chosen.add (item); };
    // With AnimationTime 0, the entries are in place right after Show, without pumping.
    menu->Show();
    // Spacing 80 % is held to 50 %: 20 pixels between 40-pixel entries under the 45-pixel title band.
    EXPECT_EQ (menu->getEntry (2)->getY(), 45 + 2 * 60);
    // Entry 2 is "Save", so its ID, 6, goes to onSelect, and the menu closes.
    mouse.click (at (*menu->getEntry (2), { 50, 20 }));
    EXPECT_EQ (chosen, juce::Array<int> ({ 6 }));
    EXPECT_FALSE (menu->isVisible());
    EXPECT_TRUE (recorder.values.empty());
}
