/*
 * Implements the table list, which acts as its own TableListBoxModel: the table asks it for the
 * row count, row backgrounds and cells, and it answers from cellText and the owner's callbacks.
 * Column 1 is drawn directly by paintCell. Every other column gets a component from
 * refreshComponentForCell, either one made by a registered CellFactory or a reused
 * EditableTextCustomComponent. Text cells send edits to onCellEdited, either from the label's own
 * editor or, in mobile style, from one shared overlay editor whose target cell is kept in
 * editedRow and editedColumn. All text and row colours are derived from the table's background
 * colour.
 */
#include "ui/QelTableList.h"
#include "ui/PopupClick.h"

//============================================================================== text cell
QelTableList::EditableTextCustomComponent::EditableTextCustomComponent (QelTableList& list, int r, int c,
                                                                        const juce::String& tooltip)
    : owner (list), row (r), columnId (c)
{
    if (tooltip.isNotEmpty())
        setTooltip (tooltip);
}

// The table reuses cell components for other rows, so refreshComponentForCell calls this to
// retarget a label before it can report an edit for the wrong cell.
void QelTableList::EditableTextCustomComponent::setRowAndColumn (int newRow, int newColumnId)
{
    row = newRow;
    columnId = newColumnId;
}

void QelTableList::EditableTextCustomComponent::mouseUp (const juce::MouseEvent& e)
{
    // Dragging scrolls the table (scroll-on-drag is on), so a dragged release must neither open
    // the editor nor change the selection.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    // In mobile style the label's own editor is switched off by refreshComponentForCell, so a
    // double click opens the shared overlay instead.
    if (owner.mobileStyle && e.getNumberOfClicks() >= 2)
    {
        owner.openMobileEditor (row, columnId, getText());
        return;
    }
    // The label takes the clicks over its cell, so row selection is passed on to the table here;
    // with selection off, nothing is selected.
    if (owner.selection != Selection::none)
        owner.table.selectRowsBasedOnModifierKeys (row, e.mods, true);
}

void QelTableList::EditableTextCustomComponent::textWasEdited()
{
    // The call runs on a copy of onCellEdited, so the callback may reassign it while it runs; the
    // column comes first, as in the callback's signature.
    if (auto edited = owner.onCellEdited)
        edited (columnId, row, getText());
}

void QelTableList::EditableTextCustomComponent::editorShown (juce::TextEditor* shownEditor)
{
    // Matches the inline editor to the table: text in the unselected-row colour on the table
    // background, and selected text in the background colour over a strongly contrasting
    // highlight.
    const auto background = owner.getTableBackground();
    shownEditor->setColour (juce::TextEditor::textColourId, owner.textColourForRow (false));
    shownEditor->setColour (juce::TextEditor::highlightedTextColourId, background);
    shownEditor->setColour (juce::TextEditor::highlightColourId, background.contrasting (0.8f));
    shownEditor->setColour (juce::TextEditor::backgroundColourId, background);
    shownEditor->applyColourToAllText (owner.textColourForRow (false));
}

//============================================================================== the list
QelTableList::QelTableList()
{
    // Placeholder data so an unconfigured table still shows text: row 3, column 1 reads "3x1".
    cellText = [] (int columnId, int row) { return juce::String (row) + "x" + juce::String (columnId); };
    onCellEdited = [] (int, int, const juce::String&) {};

    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffa0a0a0));
    table.setModel (this);
    table.setLookAndFeel (&lookAndFeel);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff202020));
    table.setOutlineThickness (2);

    // Vertical scroll bar when needed, no horizontal bar; dragging anywhere scrolls.
    auto* viewport = table.getViewport();
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setScrollBarThickness (10);
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    addAndMakeVisible (table);
    addMouseListener (this, true); // hears right-clicks on every row and cell
}

QelTableList::~QelTableList()
{
    // Detaches the listener, model and look-and-feel first, so the table does not call back into
    // the list while its members are being destroyed.
    removeMouseListener (this);
    table.setModel (nullptr);
    table.setLookAndFeel (nullptr);
}

void QelTableList::setNumRows (int numRows)
{
    // Negative counts become 0; updateContent makes the table ask getNumRows again and refresh its
    // cell components.
    rowCount = juce::jmax (0, numRows);
    table.updateContent();
    table.repaint();
}

int QelTableList::addColumn (const juce::String& title, int width, bool sortable, const juce::String& tooltip)
{
    using Header = juce::TableHeaderComponent;
    // IDs run 1, 2, 3 in call order, so the first column added is column 1, the one painted from
    // cellText.
    const int id = ++columnCount;
    width = juce::jmax (1, width); // fixed width: the user cannot resize
    table.getHeader().addColumn (title, id, width, width, width, Header::visible | (sortable ? Header::sortable : 0));
    // Looked up by ID in tooltipFor when text cells are made; an empty tooltip sets none.
    columnTooltips.emplace_back (id, tooltip);
    return id;
}

void QelTableList::setCustomColumn (int columnId, CellFactory factory)
{
    // Entries are only appended; factoryFor takes the first non-empty match, so a later factory
    // for the same column is used only if the earlier one is empty.
    customColumns.emplace_back (columnId, std::move (factory));
    table.updateContent();
}

void QelTableList::setHeaderHeight (int height)
{
    table.setHeaderHeight (juce::jmax (0, height));
}

void QelTableList::setRowHeight (int height)
{
    height = juce::jmax (1, height);
    // The mouse wheel's vertical step is one row. The font leaves 6 pixels of room, with 8 as the
    // floor: height 30 gives 24, height 5 gives 8.
    table.setRowHeight (height);
    table.getViewport()->setSingleStepSizes (20, height);
    font.setHeight (height < 8 ? 8.0f : (float) (height - 6));
}

void QelTableList::setSelectionMode (Selection mode)
{
    selection = mode;
    // Only multi mode allows several rows; switching to none also drops the current selection.
    table.setMultipleSelectionEnabled (mode == Selection::multi);
    if (mode == Selection::none)
        table.deselectAllRows();
}

void QelTableList::setMobileStyle (bool shouldUseMobileStyle)
{
    mobileStyle = shouldUseMobileStyle;
    // Turning the style off destroys the overlay; turning it on builds one only when none exists.
    if (! mobileStyle)
    {
        mobileEditor.reset();
        return;
    }
    if (mobileEditor != nullptr)
        return;

    mobileEditor = std::make_unique<MobileStyleTextEditor>();
    // Confirming sends the text to the cell recorded by openMobileEditor, then refreshes the table
    // so that the owner's updated cellText shows.
    mobileEditor->onConfirm = [this] (const juce::String& text) {
        if (auto edited = onCellEdited)
            edited (editedColumn, editedRow, text);
        table.updateContent();
        table.repaint();
    };
    // Added after the table, so it lies over it; it starts hidden.
    addChildComponent (*mobileEditor); // above the table
    mobileEditor->setBounds (getLocalBounds());
    // Gives a new overlay its background colour at once instead of on the next colour change.
    colourChanged();
}

void QelTableList::setTableBackground (juce::Colour colour)
{
    table.setColour (juce::ListBox::backgroundColourId, colour);
    // The colour must also go on the table, because getTableBackground reads it from there.
    setColour (juce::ListBox::backgroundColourId, colour); // tells colourChanged
}

void QelTableList::setReadOnly (bool shouldBeReadOnly)
{
    readOnly = shouldBeReadOnly;
    // Rebuilding the cells reapplies editability and mouse handling to every text cell.
    table.updateContent();
}

void QelTableList::resized()
{
    table.setBounds (getLocalBounds());
    if (mobileEditor != nullptr)
        mobileEditor->setBounds (getLocalBounds());
}

void QelTableList::colourChanged()
{
    // The overlay's backdrop is a much darker shade of the table background.
    if (mobileEditor != nullptr)
        mobileEditor->setColour (juce::Label::backgroundColourId, getTableBackground().darker (0.75f));
}

juce::Colour QelTableList::textColourForRow (bool rowIsSelected) const
{
    const auto background = getTableBackground();
    // Selected rows are filled with a contrasting colour by paintRowBackground, so their text
    // takes the opaque background colour; otherwise it is black on backgrounds of perceived
    // brightness 0.5 or more, and white below that.
    if (rowIsSelected && selection != Selection::none)
        return background.withAlpha (1.0f);
    return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

juce::String QelTableList::tooltipFor (int columnId) const
{
    // Linear search; the first match wins, and unknown IDs get an empty tooltip.
    for (const auto& [id, tooltip] : columnTooltips)
        if (id == columnId)
            return tooltip;
    return {};
}

const QelTableList::CellFactory* QelTableList::factoryFor (int columnId) const
{
    for (const auto& [id, factory] : customColumns)
        if (id == columnId && factory != nullptr)
            return &factory;
    return nullptr;
}

void QelTableList::openMobileEditor (int row, int columnId, const juce::String& text)
{
    // Outside mobile style no overlay exists, so nothing opens.
    if (mobileEditor == nullptr)
        return;

    auto& header = table.getHeader();
    // The prompt reads "<column 1 text> - <column title>: ", and the editor is sized to the column
    // width plus 20 by the row height.
    const auto rowName = (row < rowCount && cellText != nullptr) ? cellText (1, row) : juce::String();
    editedRow = row;
    editedColumn = columnId;
    mobileEditor->ShowHide (true, rowName + " - " + header.getColumnName (columnId) + ": ", text,
                            header.getColumnWidth (columnId) + 20, table.getRowHeight());
}

//============================================================================== model
void QelTableList::paintRowBackground (juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    const auto background = getTableBackground();
    // Selected rows contrast strongly, but only while selection is on; otherwise even rows are
    // slightly brighter than odd ones.
    if (rowIsSelected && selection != Selection::none)
        g.fillAll (background.contrasting (0.85f));
    else
        g.fillAll (row % 2 == 0 ? background.brighter (0.15f) : background);
}

void QelTableList::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected)
{
    // Only column 1 is painted here, since the other columns are covered by components; rows at or
    // beyond rowCount stay blank.
    if (columnId != 1 || cellText == nullptr || row >= rowCount)
        return;

    g.setColour (textColourForRow (rowIsSelected));
    g.setFont (font);
    g.drawText (cellText (columnId, row), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* QelTableList::refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                                        juce::Component* existing)
{
    // The table hands over ownership of the existing component, so returning nullptr for column 1
    // means it must be deleted here.
    if (columnId == 1)
    {
        delete existing;
        return nullptr;
    }

    if (const auto* factory = factoryFor (columnId))
    {
        // A component the table already holds is kept as it is; the factory runs only when there
        // is none and may return null, which leaves the cell empty. onCustomCellRefresh then
        // updates the cell for this row.
        auto* cell = existing != nullptr ? existing : (*factory) (row).release();
        if (cell != nullptr && onCustomCellRefresh != nullptr)
            onCustomCellRefresh (cell, columnId, row);
        return cell;
    }

    // A text label passed back by the table is reused; any other component is deleted and
    // replaced.
    auto* label = dynamic_cast<EditableTextCustomComponent*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new EditableTextCustomComponent (*this, row, columnId, tooltipFor (columnId));
    }

    label->setRowAndColumn (row, columnId);
    label->setText ((row < rowCount && cellText != nullptr) ? cellText (columnId, row) : juce::String(),
                    juce::dontSendNotification);
    // The label font follows the current row height minus 6 (at least 1), not the 8-point floor of
    // the painted font.
    label->setFont (font.withHeight ((float) juce::jmax (1, table.getRowHeight() - 6)));
    label->setColour (juce::Label::textColourId, textColourForRow (isRowSelected));
    // Double-click editing only outside mobile style and when not read-only.
    label->setEditable (false, ! mobileStyle && ! readOnly, false);
    // Read-only cells let clicks fall through to the table row underneath.
    label->setInterceptsMouseClicks (! readOnly, ! readOnly);
    return label;
}

void QelTableList::selectedRowsChanged (int lastRowSelected)
{
    // With selection off, any selection the table makes is undone at once and not reported.
    if (selection == Selection::none)
    {
        if (table.getNumSelectedRows() > 0)
            table.deselectAllRows();
        return;
    }
    if (auto changed = onSelectionChanged)
        changed (lastRowSelected);
}

void QelTableList::deleteKeyPressed (int lastRowSelected)
{
    if (auto deleteKey = onDeleteKey)
        deleteKey (lastRowSelected);
}

void QelTableList::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (auto sorted = onSortChanged)
        sorted (newSortColumnId, isForwards);
}

void QelTableList::cellDoubleClicked (int row, int columnId, const juce::MouseEvent&)
{
    // Only column 1 reports double clicks; the other columns are components that handle their own
    // clicks.
    if (columnId == 1)
        if (auto doubleClick = onDoubleClick)
            doubleClick (row);
}

void QelTableList::mouseUp (const juce::MouseEvent& e)
{
    // Only an undragged popup click, as isPopupClick judges it, with a handler set counts.
    if (! isPopupClick (e.mods) || e.mouseWasDraggedSinceMouseDown() || onPopupClick == nullptr)
        return;
    // Clicks inside the overlay editor belong to it, not to the table.
    if (mobileEditor != nullptr && (e.originalComponent == mobileEditor.get() || mobileEditor->isParentOf (e.originalComponent)))
        return;

    auto popup = onPopupClick;
    popup (table.getLastRowSelected()); // -1 unless the last selected row is still selected
}
