/*
 * Gives editor tests a processor built on a temporary data folder, together with the editor that
 * the processor creates. Its helpers read parameters, options and programs, find widgets on a tab,
 * send commands as the interface does, and drive the text entry and the dialog. A test calls Start
 * to build both; TearDown then deletes the editor before the processor. BankWithThreeFavourites
 * turns the embedded factory bank into bank text with exactly three favourites.
 */
#pragma once

#include "tests/core/ProgramTestSupport.h"
#include "tests/editor/EditorTestSupport.h"

#include "editor/EditorReadouts.h"
#include "editor/PluginEditor.h"
#include "ui/MobileStyleTextEditor.h"
#include "ui/PluginUI.h"
#include "ui/QelCustomComboBox.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace EditorTest
{
// A processor in a private data folder with its editor, built as a host builds it.
struct EditorFixture : ::testing::Test
{
    TempDataFolder data;
    std::unique_ptr<KlavexAudioProcessor> processor;
    // Owns the editor returned by createEditor; editor points to the same object under its
    // concrete type, and stays null until Start.
    std::unique_ptr<juce::AudioProcessorEditor> holder;
    KlavexAudioProcessorEditor* editor = nullptr;

    juce::File Bank() const { return data.File ("Klavex.programs"); }

    void Start()
    {
        processor = std::make_unique<KlavexAudioProcessor> (data.Path());
        processor->prepareToPlay (44100, 512);
        holder.reset (processor->createEditor());
        editor = dynamic_cast<KlavexAudioProcessorEditor*> (holder.get());
        ASSERT_NE (editor, nullptr);
        // Pumping delivers the initial program-change message, so tests begin from a settled
        // editor.
        Pump (30); // the first "ProgramChanged"
    }

    void TearDown() override
    {
        // The editor is released first, since it is an editor of the processor that created it.
        holder.reset();
        processor.reset();
    }

    PluginUI& UI() const { return *editor->getPluginUI(); }
    // Throws instead of returning null, so a layout without the selector fails the test with a
    // message instead of crashing.
    QelCustomComboBox& Programs() const
    {
        auto* list = editor->getProgramList();
        if (list == nullptr)
            throw std::runtime_error ("the layout's program selector was not built");
        return *list;
    }
    juce::String Page() const { return UI().tabs->getCurrentTabName(); }
    float Value (const char* id) const
    {
        // Looks up the parameter's index from its ID and returns its value as the processor's
        // parameter reports it.
        return processor->getParameters()[Klavex::getParameterIndexFromID (id)]->getValue();
    }
    juce::String Option (const char* key) const { return processor->GetGlobalOption (key, "unset"); }
    int ProgramCount() const { return processor->getProgramManager()->GetProgramList().size(); }
    juce::StringArray ProgramNames() const
    {
        juce::StringArray names;
        for (const auto& program : processor->getProgramManager()->GetProgramList())
            names.add (program.Name);
        return names;
    }
    // Searches one tab's content for the ID and casts the result to T. A missing widget, or one of
    // another type, throws with the ID and page in the message.
    template <typename T>
    T* Widget (const char* id, const char* page) const
    {
        auto* widget = dynamic_cast<T*> (UI().getChildComponentByID (id, UI().tabs->getTabContentComponentByTabName (page)));
        if (widget == nullptr)
            throw std::runtime_error (std::string ("no widget ") + id + " on " + page);
        return widget;
    }
    // Goes through the same onValueChange entry point that the interface's own controls use.
    void Command (const char* id, double value) { UI().onValueChange (UI().productCode, id, value); }

    // Opens a text entry with a command and confirms `text` in it.
    void Enter (const char* id, double value, const juce::String& text)
    {
        // The command must open a text entry; if none is open afterwards, the helper throws.
        Command (id, value);
        auto* entry = editor->getTextEntry();
        if (entry == nullptr)
            throw std::runtime_error (std::string (id) + " opened no text entry");
        entry->getEditor().setText (text);
        entry->ConfirmChange();
    }
    QelDialogWindow& Dialog() const { return editor->getDialog(); }
    // Sends an unmodified key press straight to the dialog's own key handler.
    void Press (int keyCode) const { Dialog().keyPressed (juce::KeyPress (keyCode), &Dialog()); }
};

// The factory bank with its first three programs marked as favourites.
inline juce::String BankWithThreeFavourites()
{
    int size = 0;
    const char* bytes = BinaryData::getNamedResource ("QKVX_FactoryBank_xml", size);
    auto root = juce::parseXML (juce::String::fromUTF8 (bytes, size));
    int marked = 0;
    // Every program is given a Favorite attribute of 1 for the first three and 0 for the rest, so
    // any favourites in the factory text are cleared.
    for (auto* program : root->getChildIterator())
        program->setAttribute ("Favorite", marked++ < 3 ? 1 : 0);
    return root->toString();
}
} // namespace EditorTest

