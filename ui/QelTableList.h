#pragma once

#include "ui/MobileStyleTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A table whose data comes entirely from its owner: the owner sets the row count, adds columns
    and answers cellText; edits, clicks and selection come back through the functions below.
    Column 1 is painted from cellText; the other columns are text cells (editable by double click,
    or through an overlay editor in mobile style), or owner-made components for custom columns. */
class QelTableList : public juce::Component, public juce::TableListBoxModel
{
public:
    enum class Selection { none, single, multi };

    /** A text cell of a column other than 1. */
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        EditableTextCustomComponent (QelTableList& owner, int row, int columnId, const juce::String& tooltip);

        void setRowAndColumn (int newRow, int newColumnId);
        int getRow() const noexcept { return row; }
        int getColumnId() const noexcept { return columnId; }

        void mouseUp (const juce::MouseEvent&) override;
        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;

    private:
        QelTableList& owner;
        int row;
        int columnId;
    };

    /** Makes the component of one cell of a custom column (the table takes ownership). */
    using CellFactory = std::function<std::unique_ptr<juce::Component> (int row)>;

    QelTableList();
    ~QelTableList() override;

    std::function<void (juce::Component* cell, int columnId, int row)> onCustomCellRefresh;
    /** The table's data; the default gives the row number, "x" and the column ID ("3x1"). */
    std::function<juce::String (int columnId, int row)> cellText;
    /** A cell's text was changed by the user. */
    std::function<void (int columnId, int row, const juce::String& newText)> onCellEdited;
    std::function<void (int lastSelectedRow)> onSelectionChanged;
    /** A double click on column 1. */
    std::function<void (int row)> onDoubleClick;
    /** A right-click or Ctrl-click: the last selected row when it is selected, else -1. */
    std::function<void (int row)> onPopupClick;
    std::function<void (int lastSelectedRow)> onDeleteKey;
    std::function<void (int columnId, bool forwards)> onSortChanged;

    /** The number of rows the table shows; refreshes the table. */
    void setNumRows (int numRows);
    /** Adds a fixed-width column; its ID is the number of columns so far plus 1. */
    int addColumn (const juce::String& title, int width, bool sortable = false, const juce::String& tooltip = {});
    /** Cells of this column are made by the factory instead of being text cells. */
    void setCustomColumn (int columnId, CellFactory factory);

    void setHeaderHeight (int height);
    /** Row height (at least 1) and the cell font that goes with it. */
    void setRowHeight (int height);
    void setSelectionMode (Selection mode);
    Selection getSelectionMode() const noexcept { return selection; }
    /** Mobile style: text cells open an overlay editor on double click. */
    void setMobileStyle (bool shouldUseMobileStyle);
    void setTableBackground (juce::Colour colour);
    juce::Colour getTableBackground() const { return table.findColour (juce::ListBox::backgroundColourId); }
    void setReadOnly (bool shouldBeReadOnly);
    bool isReadOnly() const noexcept { return readOnly; }

    juce::TableListBox& getTable() noexcept { return table; }
    MobileStyleTextEditor* getMobileEditor() noexcept { return mobileEditor.get(); }
    const juce::Font& getCellFont() const noexcept { return font; }
    int getNumColumns() const noexcept { return columnCount; }

    /** Text colour on a row: the background for a selected row, else black or white by contrast. */
    juce::Colour textColourForRow (bool rowIsSelected) const;

    // TableListBoxModel
    int getNumRows() override { return rowCount; }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;

    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void colourChanged() override;

private:
    friend class EditableTextCustomComponent;
    void openMobileEditor (int row, int columnId, const juce::String& text);
    juce::String tooltipFor (int columnId) const;
    const CellFactory* factoryFor (int columnId) const;

    juce::LookAndFeel_V4 lookAndFeel; // declared first: it outlives the table that uses it
    std::unique_ptr<MobileStyleTextEditor> mobileEditor;
    juce::TableListBox table;
    juce::Font font { 14.0f };
    int rowCount = 0;
    int columnCount = 0;
    Selection selection = Selection::none;
    bool mobileStyle = false;
    bool readOnly = false;
    std::vector<std::pair<int, juce::String>> columnTooltips;
    std::vector<std::pair<int, CellFactory>> customColumns;
    int editedRow = -1, editedColumn = -1; // the cell the mobile editor is editing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelTableList)
};
